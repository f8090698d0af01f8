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

DownloadManager::DownloadManager(Manager* manager) : manager_(manager) {}

DownloadManager::~DownloadManager() = default;

bool DownloadManager::processTask(std::shared_ptr<DownloadTask> const& task)
{
    if (!manager_ || !task)
        return false;
    QUrl const url(QString::fromLatin1(task->url().c_str()), QUrl::TolerantMode);
    if (!url.isValid())
        return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(task);
    }
    connect(task.get(), &DownloadTask::finished, this, &DownloadManager::onTaskFinished, Qt::UniqueConnection);

    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", core::misc::commonUserAgent().toUtf8());
    task->acquireReply(manager_->get(request));
    // An aborted task takes the request only to stop it and says nothing more, so it would stay listed for good.
    if (task->isFinished())
        onTaskFinished();
    return true;
}

void DownloadManager::onTaskFinished()
{
    std::vector<std::shared_ptr<DownloadTask>> done;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto const firstDone =
            std::stable_partition(tasks_.begin(), tasks_.end(), [](auto const& task) { return !task->isFinished(); });
        done.assign(std::make_move_iterator(firstDone), std::make_move_iterator(tasks_.end()));
        tasks_.erase(firstDone, tasks_.end());
    }
    if (done.empty())
        return;
    // This runs inside the task's own finished(); were ours the last reference, the task would be destroyed in
    // the middle of its signal. Let the references go from the event loop instead.
    QMetaObject::invokeMethod(
        this, [done = std::move(done)] {}, Qt::QueuedConnection);
}

} // namespace core::network
