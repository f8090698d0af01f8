/*
 * Downloads listed backgrounds and files them in the catalogue. download() looks up the entry,
 * builds a task whose completion function stores the bytes, enters it in the map under its id and
 * hands it to the download manager. When the task finishes, a queued signal brings
 * onTaskFinished() to the manager's thread, which drops the map entry. The completion functions
 * share a counting gate with the manager, and the destructor closes that gate and waits until the
 * last of them is out.
 */
#include "libcore/video/virtual_background/background_download_manager.h"

#include "libcore/network/download_manager.h"
#include "libcore/network/download_task.h"
#include "libcore/video/virtual_background/background_explorer.h"
#include "libcore/video/virtual_background/downloadable_backgrounds_explorer.h"

#include <QFile>
#include <QUrl>

#include <condition_variable>
#include <utility>
#include <vector>

namespace core::video::virtual_background {

// The completion functions still running on pool threads, so that the manager's end can wait for them.
struct BackgroundDownloadManager::Completions
{
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
    bool closed = false;

    // The check and the count happen under one lock, so a completion is either counted before the
    // gate closes, and waited for, or turned away. Each call that returns true needs one leave().
    bool enter()
    {
        std::lock_guard<std::mutex> const lock(mutex);
        if (closed)
            return false;
        ++running;
        return true;
    }
    void leave()
    {
        {
            std::lock_guard<std::mutex> const lock(mutex);
            --running;
        }
        idle.notify_all();
    }
    void closeAndWait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        closed = true;
        // Waiting gives up the mutex, so leave() can take it and lower the count. The condition
        // covers the case where nothing runs, as well as spurious wake-ups.
        idle.wait(lock, [this] { return running == 0; });
    }
};

namespace {

// The deleter of the shared task pointers. The last reference may go on another thread or while
// the task is still delivering a signal, so the deletion is left to the event loop of the task's
// own thread.
void deleteTaskLater(core::network::DownloadTask* task)
{
    if (task)
        task->deleteLater();
}

bool storeDownload(BackgroundExplorer& explorer, DownloadInfo const& entry, QByteArray const& bytes)
{
    // An empty path means that no file was stored, so there is nothing to add or remove.
    QString const path = saveDownloadedBackground(bytes, entry.name, entry.id, downloadedFileSuffix(entry.url));
    if (path.isEmpty())
        return false;
    // The record says what the stored name says, so it is the same before and after the next start's scan.
    ParsedFileName const stored = parseFilePath(path);
    if (explorer.add({BackgroundType::Downloaded, stored.id, stored.name, path}))
        return true;
    // The id is taken by another background: this copy would turn up as a second file of it at the next start.
    QFile::remove(path);
    return false;
}

} // namespace

QString downloadedFileSuffix(QString const& url)
{
    // The path is split while still encoded, so an escaped slash does not count as a separator:
    // "/img/a%2Fb.tar.gz?x=1" gives the segment "a%2Fb.tar.gz", decoded "a/b.tar.gz", and the
    // result "tar.gz". Without a slash lastIndexOf gives -1, and the whole path is the segment.
    QString const encodedPath = QUrl(url, QUrl::TolerantMode).path(QUrl::FullyEncoded);
    QString const segment = encodedPath.mid(encodedPath.lastIndexOf(QLatin1Char('/')) + 1);
    QString const fileName = QUrl::fromPercentEncoding(segment.toUtf8());
    int const dot = fileName.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

BackgroundDownloadManager::BackgroundDownloadManager(BackgroundExplorer* explorer,
                                                     DownloadableBackgroundsExplorer* downloadable,
                                                     core::network::DownloadManager* downloadManager, QObject* parent)
    : QObject(parent), m_explorer(explorer), m_downloadable(downloadable), m_downloadManager(downloadManager),
      m_completions(std::make_shared<Completions>()), m_maxFileSize(core::network::DownloadTask::defaultMaxBodySize)
{}

BackgroundDownloadManager::~BackgroundDownloadManager()
{
    // Taken out of the map under the lock, so that the tasks can be aborted and released without
    // holding it.
    std::map<QString, std::shared_ptr<core::network::DownloadTask>> tasks;
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        tasks.swap(m_tasks);
    }
    for (auto const& entry : tasks)
        entry.second->abort();
    // A task whose bytes were in already runs to its end: its completion must not outlive the catalogue.
    m_completions->closeAndWait();
}

std::shared_ptr<core::network::DownloadTask> BackgroundDownloadManager::download(QString const& id)
{
    if (!m_downloadable || !m_explorer || !m_downloadManager)
        return nullptr;
    DownloadInfo const entry = m_downloadable->info(id);
    if (entry.url.isEmpty())
        return nullptr;

    BackgroundExplorer* const explorer = m_explorer;
    std::shared_ptr<Completions> const completions = m_completions;
    // Captures copies and not the manager itself, since it may be called after the manager has
    // gone: the shared gate is then closed, and the catalogue is left untouched.
    auto completion = [explorer, completions, entry](QByteArray const& bytes) {
        if (!completions->enter())
            return false;
        bool const stored = storeDownload(*explorer, entry, bytes);
        completions->leave();
        return stored;
    };
    // The download manager reads the address as Latin-1: the encoded form is plain ASCII.
    std::string const address = QUrl(entry.url, QUrl::TolerantMode).toEncoded().toStdString();
    std::shared_ptr<core::network::DownloadTask> const task(new core::network::DownloadTask(address, completion),
                                                            &deleteTaskLater);
    task->setMaxBodySize(maxFileSize());
    // Connected before the task is handed over, so that even a very quick end is not missed. Being
    // queued, the slot runs from the manager's event loop and not inside download().
    connect(task.get(), &core::network::DownloadTask::finished, this, &BackgroundDownloadManager::onTaskFinished,
            Qt::QueuedConnection);

    std::shared_ptr<core::network::DownloadTask> replaced;
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        std::shared_ptr<core::network::DownloadTask>& slot = m_tasks[id];
        // A second download of the same id takes over the entry. The earlier task's reference is
        // carried out of the block and dropped once the mutex is free.
        replaced = std::exchange(slot, task);
    }
    replaced.reset();

    if (!m_downloadManager->processTask(task)) {
        std::lock_guard<std::mutex> const lock(m_mutex);
        auto const found = m_tasks.find(id);
        // Only this task's own entry is removed, not one that another download has put under the
        // id.
        if (found != m_tasks.end() && found->second == task)
            m_tasks.erase(found);
        return nullptr;
    }
    emit started(id);
    return task;
}

std::shared_ptr<core::network::DownloadTask> BackgroundDownloadManager::task(QString const& id) const
{
    std::lock_guard<std::mutex> const lock(m_mutex);
    auto const found = m_tasks.find(id);
    return found == m_tasks.end() ? nullptr : found->second;
}

QStringList BackgroundDownloadManager::downloadingBackgroundIDs() const
{
    std::lock_guard<std::mutex> const lock(m_mutex);
    QStringList ids;
    for (auto const& entry : m_tasks)
        ids.append(entry.first);
    return ids;
}

void BackgroundDownloadManager::setMaxFileSize(qint64 bytes)
{
    // The limit shares the map's mutex; download() reads it through maxFileSize() before it takes
    // the lock itself, as the mutex is not recursive.
    std::lock_guard<std::mutex> const lock(m_mutex);
    m_maxFileSize = bytes;
}

qint64 BackgroundDownloadManager::maxFileSize() const
{
    std::lock_guard<std::mutex> const lock(m_mutex);
    return m_maxFileSize;
}

void BackgroundDownloadManager::onTaskFinished()
{
    // Null when the slot is called directly instead of by a task's signal; nothing is released
    // then.
    auto const* finishedTask = qobject_cast<core::network::DownloadTask const*>(sender());
    if (!finishedTask)
        return;
    std::shared_ptr<core::network::DownloadTask> released;
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        for (auto entry = m_tasks.begin(); entry != m_tasks.end(); ++entry) {
            // Found by address, since the signal is matched to no id here. A task whose entry was
            // taken over by a newer download matches nothing, and the newer entry stays.
            if (entry->second.get() == finishedTask) {
                // Moved to a variable that outlives the lock, so the reference is let go only
                // after the mutex is free.
                released = std::move(entry->second);
                m_tasks.erase(entry);
                break;
            }
        }
    }
}

} // namespace core::video::virtual_background

#include "moc_background_download_manager.cpp"
