/*
 * Turns producer calls into task objects and hands them to one render thread, which lives as long
 * as the manager. Uploads, resource releases and completion requests run later on that thread,
 * while creating or removing a queue acts at once on the thread's queue table. A true result from
 * a push means queued, not finished.
 */
#include "libcore/video/render/task_manager.h"

#include "libcore/video/interfaces/render/i_resource.h"
#include "libcore/video/interfaces/render/i_upload_frame.h"
#include "libcore/video/render/queue_thread.h"
#include "libcore/video/render/tasks.h"

#include <QObject>

#include <stdexcept>
#include <utility>

namespace core::video::render {

struct TaskManager::Impl : QObject
{
    explicit Impl(IEngine* engine) : thread(std::make_unique<QueueThread>(engine)) {}

    std::unique_ptr<QueueThread> thread;
};

TaskManager::TaskManager(IEngine* engine)
{
    if (!engine)
        throw std::invalid_argument("The render task thread needs a render engine.");
    d = std::make_unique<Impl>(engine);
    d->thread->setObjectName(QStringLiteral("Task Manager Thread"));
    d->thread->startAndWait(QThread::InheritPriority);
}

TaskManager::~TaskManager()
{
    // Waits for run() to return, which empties the queue table on its way out, so the thread
    // object is deleted only after its thread has ended.
    d->thread->stop();
    d->thread.reset();
}

unsigned long TaskManager::prepareQueue(media::IVideoSampleCallback* callback, unsigned long maxSize)
{
    return d->thread->createQueue(callback, maxSize);
}

bool TaskManager::uploadFrame(std::shared_ptr<IUploadFrame> const& frame,
                              std::shared_ptr<media::IVideoSample> const& target, unsigned long queueId)
{
    if (!frame)
        return false;
    return d->thread->pushTask(QSharedPointer<ITask>(new ColorConversionTask(frame, target, queueId)), queueId);
}

bool TaskManager::pushTask(QSharedPointer<ITask> const& task, unsigned long queueId)
{
    return d->thread->pushTask(task, queueId);
}

bool TaskManager::releaseResourceAsync(std::shared_ptr<IResource>&& resource, unsigned long queueId)
{
    if (!resource)
        return false;
    // This raw pointer may be used only after a refused push, when task still owns the object;
    // after an accepted one the render thread may already have deleted it.
    auto* const release = new ReleaseResourceTask(std::move(resource), queueId);
    QSharedPointer<ITask> task(release);
    // Moved into the queue only when accepted: this thread must not keep a reference to a task the render task
    // thread may finish at once.
    if (d->thread->pushTask(std::move(task), queueId))
        return true;
    // Hands the reference back, so a caller whose push was refused still owns the resource.
    resource = release->takeResource();
    return false;
}

bool TaskManager::completeQueue(unsigned long queueId)
{
    return d->thread->pushTask(QSharedPointer<ITask>(new FlushQueueTask(queueId)), queueId);
}

void TaskManager::clearQueueTasks(unsigned long queueId)
{
    d->thread->clearQueueTasks(queueId);
}

bool TaskManager::removeQueueAsync(unsigned long queueId)
{
    return d->thread->removeQueueAsync(queueId);
}

} // namespace core::video::render
