#pragma once

#include <QObject>
#include <QSharedPointer>

#include <memory>
#include <mutex>

namespace core::media {
class IVideoSampleCallback;
}

namespace core::video::render {

class ITask;

// A producer's callback as its queue holds it, with the lock under which every delivery for the queue runs.
// It is shared between the queue and whoever shuts it, so removing a queue can wait for a delivery in progress
// without holding the render task thread's queue mutex, and the thread may meanwhile delete the queue.
// callback(), setCallback() and setEnabled() are called with the lock held. The lock is recursive: a callback
// may clear or remove its own queue from inside a delivery.
class QueueCallback
{
public:
    explicit QueueCallback(media::IVideoSampleCallback* callback);

    QueueCallback(QueueCallback const&) = delete;
    QueueCallback& operator=(QueueCallback const&) = delete;

    void lock() const;
    void unlock() const;

    // Null while switched off.
    media::IVideoSampleCallback* callback() const;
    void setCallback(media::IVideoSampleCallback* callback);
    // Switching nests: two clears in a row switch off twice, and the callback is back only when both have
    // switched it on again, so the results of tasks queued before the second clear stay dropped.
    void setEnabled(bool enabled);

private:
    mutable std::recursive_mutex m_mutex;
    media::IVideoSampleCallback* m_callback;
    unsigned m_switchedOff = 0;
};

// The tasks of one producer, oldest first. The bound applies to transfer tasks only: a flush, clear or release
// always gets in. Once marked for removal the queue gives out no more tasks.
class TaskQueue : public QObject
{
    Q_OBJECT

public:
    // maxSize 0: unbounded.
    TaskQueue(media::IVideoSampleCallback* callback, unsigned long maxSize, QObject* parent = nullptr);
    ~TaskQueue() override;

    // false when the task is empty, or a transfer task and the queue already holds maxSize tasks.
    bool pushTask(QSharedPointer<ITask> const& task);
    // The same, taking the caller's reference only when the task was accepted, so the caller can never end up
    // holding the last reference of a task the render task thread has already let go of.
    bool pushTask(QSharedPointer<ITask>&& task);
    // Empty when the queue is empty or marked for removal.
    QSharedPointer<ITask> frontTask() const;
    QSharedPointer<ITask> popTask();
    bool isEmpty() const;
    unsigned long size() const;
    void clear();
    void setMaxSize(unsigned long maxSize);
    unsigned long maxSize() const;

    bool isMarkedForRemove() const;
    void markForRemove();

    // Call these between lockCallback() and unlockCallback().
    media::IVideoSampleCallback* callback() const;
    void setCallback(media::IVideoSampleCallback* callback);
    void setCallbackEnabled(bool enabled);
    void lockCallback() const;
    void unlockCallback() const;
    std::shared_ptr<QueueCallback> const& sharedCallback() const;

signals:
    // Emitted with the task mutex held, from the pushing thread.
    void taskPushed();

private:
    template <typename Task> bool push(Task&& task);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::render
