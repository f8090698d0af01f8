#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>

namespace core::network {
class DownloadManager;
class DownloadTask;
} // namespace core::network

namespace core::video::virtual_background {

class BackgroundExplorer;
class DownloadableBackgroundsExplorer;

// Fetches a downloadable background's file, stores it in the "Downloaded" folder and adds it to the catalogue.
//
// Threads: download, the destructor and onTaskFinished run on the thread the manager lives on (the UI thread);
// task and downloadingBackgroundIDs may be called from any thread. The mutex guards the map of running tasks
// only and is never held while a task is started, aborted or released. A task's completion function runs on a
// pool thread: it writes the file and adds to the catalogue (which has its own lock), and the destructor waits
// for any that is running, so the catalogue and the list, which must outlive the manager, are never used after
// it. started() comes on the manager's thread; the catalogue's added() on the pool thread.
class BackgroundDownloadManager : public QObject
{
    Q_OBJECT

public:
    // None of the three is owned.
    BackgroundDownloadManager(BackgroundExplorer* explorer, DownloadableBackgroundsExplorer* downloadable,
                              core::network::DownloadManager* downloadManager, QObject* parent = nullptr);
    ~BackgroundDownloadManager() override;

    // Starts fetching the listed background of the id; an empty pointer when nothing was started.
    std::shared_ptr<core::network::DownloadTask> download(QString const& id);
    std::shared_ptr<core::network::DownloadTask> task(QString const& id) const;
    // In id order.
    QStringList downloadingBackgroundIDs() const;

    // The largest background file a download may bring (the download task's own bound by default); applies to
    // downloads started afterwards.
    void setMaxFileSize(qint64 bytes);
    qint64 maxFileSize() const;

signals:
    void started(QString const& id);

public slots:
    void onTaskFinished();

private:
    struct Completions;

    BackgroundExplorer* m_explorer;
    DownloadableBackgroundsExplorer* m_downloadable;
    core::network::DownloadManager* m_downloadManager;
    mutable std::mutex m_mutex;
    std::map<QString, std::shared_ptr<core::network::DownloadTask>> m_tasks;
    std::shared_ptr<Completions> m_completions;
    qint64 m_maxFileSize;
};

// The complete suffix (all after the first dot) of the url's last path segment, percent-decoded, without the
// query; empty when that segment has no dot. As outside text it still has to be made safe before it names a file.
QString downloadedFileSuffix(QString const& url);

} // namespace core::video::virtual_background
