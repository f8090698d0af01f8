/*
 * Holds one producer's tasks in first-in, first-out order, together with the switchable callback
 * that its results go to. Producers push while the render thread peeks and pops under the task
 * mutex; the callback has a separate lock, and no function here takes both. Marking a queue for
 * removal hides its tasks from the consumer without deleting them.
 */
#include "libcore/video/render/task_queue.h"

#include "libcore/video/render/tasks.h"

#include <atomic>
#include <deque>
#include <utility>

namespace core::video::render {

QueueCallback::QueueCallback(media::IVideoSampleCallback* callback) : m_callback(callback) {}

void QueueCallback::lock() const
{
    m_mutex.lock();
}

void QueueCallback::unlock() const
{
    m_mutex.unlock();
}

// Call with the lock held and use the result before unlocking, since a removal sets the pointer to
// null under the same lock.
media::IVideoSampleCallback* QueueCallback::callback() const
{
    return m_switchedOff == 0 ? m_callback : nullptr;
}

void QueueCallback::setCallback(media::IVideoSampleCallback* callback)
{
    m_callback = callback;
}

void QueueCallback::setEnabled(bool enabled)
{
    // Counts instead of toggling, so overlapping clears nest: two clears give 2, the first clear
    // task lowers it to 1 with deliveries still off, and the second restores them at 0.
    if (!enabled)
        ++m_switchedOff;
    else if (m_switchedOff > 0)
        --m_switchedOff;
}

struct TaskQueue::Impl
{
    Impl(TaskQueue* queue, media::IVideoSampleCallback* callback, unsigned long maxSize)
        : q(queue), maxSize(maxSize), callback(std::make_shared<QueueCallback>(callback))
    {}

    // Needs taskMutex held. With a limit of 6 and 6 tasks queued, a transfer is refused but a
    // flush or clear still enters, so the deque can exceed maxSize; 0 means no limit.
    bool accepts(ITask const& task) const { return !task.isTransfer() || maxSize == 0 || tasks.size() < maxSize; }

    TaskQueue* const q;
    unsigned long maxSize;
    mutable std::mutex taskMutex;
    std::deque<QSharedPointer<ITask>> tasks;
    std::atomic<bool> markedForRemove{false};
    // Shared because removeQueueAsync() and the converter's callback keep using it without holding
    // the queue, which may be destroyed meanwhile.
    std::shared_ptr<QueueCallback> const callback;
};

TaskQueue::TaskQueue(media::IVideoSampleCallback* callback, unsigned long maxSize, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(this, callback, maxSize))
{}

TaskQueue::~TaskQueue() = default;

// The argument is moved from only at push_back, so a refused task stays with the caller.
template <typename Task> bool TaskQueue::push(Task&& task)
{
    if (!task)
        return false;
    std::lock_guard<std::mutex> lock(d->taskMutex);
    if (!d->accepts(*task))
        return false;
    d->tasks.push_back(std::forward<Task>(task));
    // Emitted with taskMutex held: a directly connected slot must not call back into this queue.
    emit taskPushed();
    return true;
}

bool TaskQueue::pushTask(QSharedPointer<ITask> const& task)
{
    return push(task);
}

bool TaskQueue::pushTask(QSharedPointer<ITask>&& task)
{
    return push(std::move(task));
}

QSharedPointer<ITask> TaskQueue::frontTask() const
{
    if (d->markedForRemove.load())
        return {};
    std::lock_guard<std::mutex> lock(d->taskMutex);
    return d->tasks.empty() ? QSharedPointer<ITask>() : d->tasks.front();
}

QSharedPointer<ITask> TaskQueue::popTask()
{
    // Checked again here because the mark can be set between the caller's frontTask() and this
    // call.
    if (d->markedForRemove.load())
        return {};
    std::lock_guard<std::mutex> lock(d->taskMutex);
    if (d->tasks.empty())
        return {};
    QSharedPointer<ITask> task = std::move(d->tasks.front());
    d->tasks.pop_front();
    return task;
}

bool TaskQueue::isEmpty() const
{
    std::lock_guard<std::mutex> lock(d->taskMutex);
    return d->tasks.empty();
}

unsigned long TaskQueue::size() const
{
    std::lock_guard<std::mutex> lock(d->taskMutex);
    return static_cast<unsigned long>(d->tasks.size());
}

void TaskQueue::clear()
{
    std::deque<QSharedPointer<ITask>> dropped;
    {
        std::lock_guard<std::mutex> lock(d->taskMutex);
        dropped.swap(d->tasks);
    }
    // The tasks go outside the lock: what they hold may take locks of its own when it is destroyed.
}

void TaskQueue::setMaxSize(unsigned long maxSize)
{
    // Tasks already queued stay: lowering the limit to 3 with 5 queued refuses transfers until 2
    // remain.
    std::lock_guard<std::mutex> lock(d->taskMutex);
    d->maxSize = maxSize;
}

unsigned long TaskQueue::maxSize() const
{
    std::lock_guard<std::mutex> lock(d->taskMutex);
    return d->maxSize;
}

bool TaskQueue::isMarkedForRemove() const
{
    return d->markedForRemove.load();
}

void TaskQueue::markForRemove()
{
    d->markedForRemove.store(true);
}

media::IVideoSampleCallback* TaskQueue::callback() const
{
    return d->callback->callback();
}

// Takes no lock itself; the caller brackets it with lockCallback() and unlockCallback().
void TaskQueue::setCallback(media::IVideoSampleCallback* callback)
{
    d->callback->setCallback(callback);
}

void TaskQueue::setCallbackEnabled(bool enabled)
{
    d->callback->setEnabled(enabled);
}

void TaskQueue::lockCallback() const
{
    d->callback->lock();
}

void TaskQueue::unlockCallback() const
{
    d->callback->unlock();
}

std::shared_ptr<QueueCallback> const& TaskQueue::sharedCallback() const
{
    return d->callback;
}

} // namespace core::video::render

#include "moc_task_queue.cpp"
