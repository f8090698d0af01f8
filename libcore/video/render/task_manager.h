#pragma once

#include <QSharedPointer>

#include <memory>

namespace core::media {
class IVideoSample;
class IVideoSampleCallback;
} // namespace core::media

namespace core::video::render {

class IEngine;
class IResource;
class ITask;
class IUploadFrame;

// The front of the render task thread, through which producers have their frames uploaded and converted on the
// GPU back-ends without touching the GPU themselves. Every producer prepares a queue of its own and gets its
// converted samples, and the notices of its flushes, through its callback on the render task thread. Every
// operation may be called from any thread, also from inside a callback (destroying the TaskManager excepted).
//
// After removeQueueAsync() returns true nothing reaches the queue's callback any more, so the producer may destroy
// the callback object at once. removeQueueAsync() and clearQueueTasks() wait for a delivery to that queue in
// progress: the caller must not hold a lock that its callback takes.
class TaskManager
{
public:
    // Starts the render task thread ("Task Manager Thread") on a context of its own that it asks the engine for,
    // and returns once the thread serves (or has found that its OpenGL context cannot serve: then every push
    // fails). The engine must outlive the TaskManager.
    explicit TaskManager(IEngine* engine);
    // Stops the thread after its current task; what is still queued is dropped on the render task thread.
    ~TaskManager();

    TaskManager(TaskManager const&) = delete;
    TaskManager& operator=(TaskManager const&) = delete;

    // A new queue delivering to callback (which may be null), holding at most maxSize conversions (0: six);
    // the id is the lowest one free.
    unsigned long prepareQueue(media::IVideoSampleCallback* callback, unsigned long maxSize = 0);
    // Queues the conversion of the frame into the target sample; false when it was not queued: no frame, a
    // full queue, no such queue, or a thread that does not serve.
    bool uploadFrame(std::shared_ptr<IUploadFrame> const& frame, std::shared_ptr<media::IVideoSample> const& target,
                     unsigned long queueId);
    bool pushTask(QSharedPointer<ITask> const& task, unsigned long queueId);
    // Drops the reference on the render task thread, in queue order, so that the resource is destroyed there when
    // it was the last one. false for an empty pointer; false also when it could not be queued, and then the
    // reference is handed back in resource.
    bool releaseResourceAsync(std::shared_ptr<IResource>&& resource, unsigned long queueId);
    // The callback's onQueueCompleted() follows once every task queued before has been carried out.
    bool completeQueue(unsigned long queueId);
    // The results of everything queued before the call are dropped; the tasks are still carried out.
    void clearQueueTasks(unsigned long queueId);
    // false for an id without a queue.
    bool removeQueueAsync(unsigned long queueId);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::render
