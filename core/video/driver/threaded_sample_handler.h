#pragma once

#include "core/video/driver/i_driver.h"

#include <cstddef>
#include <memory>

namespace core::video::driver {

// The worker of asynchronous mode: a thread of its own with a short queue in front of one driver, so that the
// video thread only hands a frame over and returns. A frame offered while the queue is full is refused; the frames
// already waiting are still delivered, oldest first.
class ThreadedSampleHandler : public ISampleHandler
{
public:
    // handler is not owned and must outlive the worker; maximumQueueSize 0 means unbounded.
    ThreadedSampleHandler(ISampleHandler* handler, std::size_t maximumQueueSize);
    // Stops the worker, then drops the frames that were queued after it left.
    ~ThreadedSampleHandler() override;

    ThreadedSampleHandler(ThreadedSampleHandler const&) = delete;
    ThreadedSampleHandler& operator=(ThreadedSampleHandler const&) = delete;

    void start();
    // Returns once the worker has handed on every frame queued before the call and left.
    void stop();

    // Queues the frame, or refuses it (false) while the queue is full.
    bool processSample(std::shared_ptr<media::ImageSample> const& sample) override;

private:
    void threadLoop();

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::driver
