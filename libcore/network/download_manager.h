#pragma once

#include <QObject>

#include <memory>
#include <mutex>
#include <vector>

namespace core::network {

class DownloadTask;
class Manager;

// Starts download tasks over the request manager and keeps each one until it has finished. Every task starts
// at once; there is no queue.
class DownloadManager : public QObject
{
    Q_OBJECT

public:
    explicit DownloadManager(Manager* manager);
    ~DownloadManager() override;

    // False when nothing was started: no request manager, no task, or an address that is not valid.
    bool processTask(std::shared_ptr<DownloadTask> const& task);

public slots:
    void onTaskFinished();

private:
    Manager* m_manager;
    std::vector<std::shared_ptr<DownloadTask>> m_tasks;
    std::mutex m_mutex;
};

} // namespace core::network
