#pragma once

#include "libcore/video/interfaces/render/i_task_manager.h"

#include <memory>

namespace core::video::render {

class IEngine;

// The render task thread of the GPU back-ends (see ITaskManager); destroying it is the one operation that must not
// be called from inside a callback.
class TaskManager final : public ITaskManager
{
public:
    // Starts the render task thread ("Task Manager Thread") on a context of its own that it asks the engine for,
    // and returns once the thread serves (or has found that its OpenGL context cannot serve: then every push
    // fails). The engine must outlive the TaskManager.
    explicit TaskManager(IEngine* engine);
    // Stops the thread after its current task; what is still queued is dropped on the render task thread.
    ~TaskManager() override;

    TaskManager(TaskManager const&) = delete;
    TaskManager& operator=(TaskManager const&) = delete;

    unsigned long prepareQueue(media::IVideoSampleCallback* callback, unsigned long maxSize = 0) override;
    bool uploadFrame(std::shared_ptr<IUploadFrame> const& frame, std::shared_ptr<media::IVideoSample> const& target,
                     unsigned long queueId) override;
    bool pushTask(QSharedPointer<ITask> const& task, unsigned long queueId) override;
    bool releaseResourceAsync(std::shared_ptr<IResource>&& resource, unsigned long queueId) override;
    bool completeQueue(unsigned long queueId) override;
    void clearQueueTasks(unsigned long queueId) override;
    bool removeQueueAsync(unsigned long queueId) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::render
