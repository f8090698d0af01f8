#pragma once

#include <QSharedPointer>

#include <memory>

namespace core::media {
class IVideoSample;
class IVideoSampleCallback;
} // namespace core::media

namespace core::video::render {

class IResource;
class ITask;
class IUploadFrame;

// The front of the render task thread, through which producers have their frames uploaded and converted on the
// GPU back-ends without touching the GPU themselves. Every producer prepares a queue of its own and gets its
// converted samples, and the notices of its flushes, through its callback on the render task thread. Every
// operation may be called from any thread, also from inside a callback.
//
// After removeQueueAsync() returns true nothing reaches the queue's callback any more, so the producer may destroy
// the callback object at once. removeQueueAsync() and clearQueueTasks() wait for a delivery to that queue in
// progress: the caller must not hold a lock that its callback takes.
class ITaskManager
{
public:
    virtual ~ITaskManager() = default;

    // A new queue delivering to callback (which may be null), holding at most maxSize conversions (0: six);
    // the id is the lowest one free.
    virtual unsigned long prepareQueue(media::IVideoSampleCallback* callback, unsigned long maxSize = 0) = 0;
    // Queues the conversion of the frame into the target sample; false when it was not queued: no frame, a
    // full queue, no such queue, or a thread that does not serve.
    virtual bool uploadFrame(std::shared_ptr<IUploadFrame> const& frame,
                             std::shared_ptr<media::IVideoSample> const& target, unsigned long queueId) = 0;
    virtual bool pushTask(QSharedPointer<ITask> const& task, unsigned long queueId) = 0;
    // Drops the reference on the render task thread, in queue order, so that the resource is destroyed there when
    // it was the last one. false for an empty pointer; false also when it could not be queued, and then the
    // reference is handed back in resource.
    virtual bool releaseResourceAsync(std::shared_ptr<IResource>&& resource, unsigned long queueId) = 0;
    // The callback's onQueueCompleted() follows once every task queued before has been carried out.
    virtual bool completeQueue(unsigned long queueId) = 0;
    // The results of everything queued before the call are dropped; the tasks are still carried out.
    virtual void clearQueueTasks(unsigned long queueId) = 0;
    // false for an id without a queue.
    virtual bool removeQueueAsync(unsigned long queueId) = 0;
};

} // namespace core::video::render
