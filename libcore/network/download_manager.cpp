#include "libcore/network/download_manager.h"

#include "libcore/misc/identity.h"
#include "libcore/network/download_task.h"
#include "libcore/network/manager.h"
#include "libcore/network/reply.h"

#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <algorithm>

namespace core::network {

DownloadManager::DownloadManager(Manager* manager) : m_manager(manager) {}

DownloadManager::~DownloadManager() = default;

bool DownloadManager::processTask(std::shared_ptr<DownloadTask> const& task)
{
    if (!m_manager || !task)
        return false;
    QUrl const url(QString::fromLatin1(task->url().c_str()), QUrl::TolerantMode);
    if (!url.isValid())
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tasks.push_back(task);
    }
    connect(task.get(), &DownloadTask::finished, this, &DownloadManager::onTaskFinished, Qt::UniqueConnection);

    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", core::misc::commonUserAgent().toUtf8());
    task->acquireReply(m_manager->get(request));
    // An aborted task takes the request only to stop it and says nothing more, so it would stay listed for good.
    if (task->isFinished())
        onTaskFinished();
    return true;
}

void DownloadManager::onTaskFinished()
{
    std::vector<std::shared_ptr<DownloadTask>> done;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto const firstDone =
            std::stable_partition(m_tasks.begin(), m_tasks.end(), [](auto const& task) { return !task->isFinished(); });
        done.assign(std::make_move_iterator(firstDone), std::make_move_iterator(m_tasks.end()));
        m_tasks.erase(firstDone, m_tasks.end());
    }
    if (done.empty())
        return;
    // This runs inside the task's own finished(); were ours the last reference, the task would be destroyed in
    // the middle of its signal. Let the references go from the event loop instead.
    QMetaObject::invokeMethod(
        this, [done = std::move(done)] {}, Qt::QueuedConnection);
}

} // namespace core::network

#include "moc_download_manager.cpp"
