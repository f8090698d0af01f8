#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace core::media {

class CMSampleBufferWrapper;

// Holds a camera's capture buffers for the video delay before handing them on, on a one-shot timer of its own.
// When the timer fires, the newest due frame is delivered and older due frames are dropped, so a slow consumer
// never makes the delay grow. The callback runs on the timer's thread without the delayer's lock held; once
// stopAndWait returns no callback is running and none follows.
class VideoFrameDelayer
{
public:
    // The frame, and the time it actually spent in the delayer.
    using Callback =
        std::function<void(std::shared_ptr<CMSampleBufferWrapper> const& frame, std::chrono::milliseconds delay)>;

    // Throws std::invalid_argument for an empty callback.
    VideoFrameDelayer(Callback callback, unsigned long maximalQueueSize);
    // Stops and waits first. Must not run inside the delayer's own callback.
    ~VideoFrameDelayer();

    VideoFrameDelayer(VideoFrameDelayer const&) = delete;
    VideoFrameDelayer& operator=(VideoFrameDelayer const&) = delete;

    // False, and the caller drops the frame, while stopping, with no delay set or with a full queue.
    bool delayFrame(std::shared_ptr<CMSampleBufferWrapper>& frame);
    // A negative delay counts as 0. Frames already waiting follow the new delay.
    void setVideoDelay(std::chrono::milliseconds delay);
    std::chrono::milliseconds videoDelay() const;
    void setMaximalQueueSize(unsigned long size);
    unsigned long maximalQueueSize() const;
    // Drops every queued frame and ends the timer; from within the callback it cannot wait for that callback,
    // which is then the last.
    void stopAndWait();
    // True while no timer exists.
    bool isInStoppedState() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media
