#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace core::media {

// A one-shot timer that runs its handler on a worker thread of its own, started on first use. Arming again
// before it fires moves the firing; disarming forgets it. cancelAndWait ends the timer for good: once it returns,
// the handler is not running and never runs again. All operations may be called from any thread, the handler's
// own included.
class VideoFrameDelayerTimer
{
public:
    // Throws std::invalid_argument for an empty handler. An exception from the handler is logged and swallowed.
    explicit VideoFrameDelayerTimer(std::function<void()> handler);
    // Cancels and waits; destroying the timer from its own handler does not wait for that handler.
    ~VideoFrameDelayerTimer();

    VideoFrameDelayerTimer(VideoFrameDelayerTimer const&) = delete;
    VideoFrameDelayerTimer& operator=(VideoFrameDelayerTimer const&) = delete;

    // Fires once, delay from now (a negative delay counts as 0). Does nothing once cancelled.
    void arm(std::chrono::milliseconds delay);
    // A handler already running finishes.
    void disarm();
    bool isArmed() const;
    // Called from the handler itself it cannot wait for that handler, which is then the last to run.
    void cancelAndWait();
    bool isCancelled() const;
    // Whether the caller is the handler's thread.
    bool isHandlerThread() const;

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};

} // namespace core::media
