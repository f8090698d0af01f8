#include "libcore/media/video_frame_delayer.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/cm_sample_buffer_wrapper.h"
#include "libcore/media/video_frame_delayer_timer.h"

#include <QTextStream>

#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <stdexcept>

namespace core::media {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Rounded up, so that the timer never wakes just before a frame is due and has to spin until it is.
std::chrono::milliseconds untilDue(SteadyClock::time_point due, SteadyClock::time_point now)
{
    return due > now ? std::chrono::ceil<std::chrono::milliseconds>(due - now) : std::chrono::milliseconds(0);
}

} // namespace

struct VideoFrameDelayer::Impl
{
    struct Entry
    {
        std::shared_ptr<CMSampleBufferWrapper> frame;
        SteadyClock::time_point due;
    };

    // Standard synchronisation rather than Qt's: the frames come from the capture thread, the timer fires on a
    // thread of its own, and the race detector the concurrency tests run under sees only standard primitives.
    mutable std::mutex mutex;
    unsigned long maximalQueueSize;
    std::list<Entry> queue; // oldest first
    std::chrono::milliseconds videoDelay{0};
    Callback callback;
    std::condition_variable stopped;
    std::unique_ptr<VideoFrameDelayerTimer> timer;
    // Tells a handler of a timer that has been torn down (and perhaps replaced) meanwhile to leave things be.
    std::uint64_t timerGeneration = 0;
    bool timerRunning = false;
    bool stopping = false;

    Impl(Callback callback, unsigned long maximalQueueSize)
        : maximalQueueSize(maximalQueueSize), callback(std::move(callback))
    {}

    void startTimer(std::chrono::milliseconds delay)
    {
        if (timerRunning) {
            return;
        }
        if (!timer) {
            std::uint64_t const generation = ++timerGeneration;
            timer = std::make_unique<VideoFrameDelayerTimer>([this, generation] { onTimer(generation); });
        }
        timer->arm(delay);
        timerRunning = true;
    }

    void onTimer(std::uint64_t generation)
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (stopping || generation != timerGeneration) {
            return;
        }
        SteadyClock::time_point now = SteadyClock::now();
        std::shared_ptr<CMSampleBufferWrapper> frame;
        SteadyClock::time_point due;
        // Only the newest due frame is shown; older ones are let go unseen so the picture keeps its delay.
        while (!queue.empty() && queue.front().due <= now) {
            frame = std::move(queue.front().frame);
            due = queue.front().due;
            queue.pop_front();
        }
        if (frame) {
            auto const spent = std::chrono::duration_cast<std::chrono::milliseconds>(now + videoDelay - due);
            lock.unlock();
            deliver(frame, spent);
            frame.reset();
            lock.lock();
            if (stopping || generation != timerGeneration) {
                return;
            }
        }
        timerRunning = false;
        now = SteadyClock::now();
        while (!queue.empty() && queue.front().due <= now) {
            queue.pop_front();
        }
        if (!queue.empty()) {
            startTimer(untilDue(queue.front().due, now));
        }
    }

    void deliver(std::shared_ptr<CMSampleBufferWrapper> const& frame, std::chrono::milliseconds spent)
    {
        try {
            callback(frame, spent);
        } catch (std::exception const& error) {
            P7::LogWrapper(P7::Error, vz::log::Channel::Video, __LINE__, __FILE__, __func__).textStream()
                << "Delivering a delayed frame failed: " << error.what();
        } catch (...) {
            P7::LogWrapper(P7::Error, vz::log::Channel::Video, __LINE__, __FILE__, __func__).textStream()
                << "Delivering a delayed frame failed.";
        }
    }
};

VideoFrameDelayer::VideoFrameDelayer(Callback callback, unsigned long maximalQueueSize)
{
    if (!callback) {
        throw std::invalid_argument("A frame delayer needs a callback for its frames.");
    }
    d = std::make_unique<Impl>(std::move(callback), maximalQueueSize);
}

VideoFrameDelayer::~VideoFrameDelayer()
{
    stopAndWait();
}

bool VideoFrameDelayer::delayFrame(std::shared_ptr<CMSampleBufferWrapper>& frame)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->stopping || d->videoDelay.count() <= 0 || d->queue.size() >= d->maximalQueueSize) {
        return false;
    }
    d->queue.push_back({frame, SteadyClock::now() + d->videoDelay});
    d->startTimer(d->videoDelay);
    return true;
}

void VideoFrameDelayer::setVideoDelay(std::chrono::milliseconds delay)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (delay.count() < 0) {
        delay = std::chrono::milliseconds(0);
    }
    if (delay == d->videoDelay) {
        return;
    }
    std::chrono::milliseconds const shift = delay - d->videoDelay;
    for (Impl::Entry& entry : d->queue) {
        entry.due += shift;
    }
    d->videoDelay = delay;
    // The timer was set for the first frame's old due time; a shorter delay must not wait for it.
    if (d->timerRunning && d->timer && !d->queue.empty()) {
        d->timer->arm(untilDue(d->queue.front().due, SteadyClock::now()));
    }
}

std::chrono::milliseconds VideoFrameDelayer::videoDelay() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->videoDelay;
}

void VideoFrameDelayer::setMaximalQueueSize(unsigned long size)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->maximalQueueSize = size;
}

unsigned long VideoFrameDelayer::maximalQueueSize() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->maximalQueueSize;
}

void VideoFrameDelayer::stopAndWait()
{
    std::unique_lock<std::mutex> lock(d->mutex);
    if (!d->timer) {
        return;
    }
    if (d->stopping) {
        // Another thread is tearing the timer down; its end is this caller's too, unless this caller is the
        // callback that teardown waits for.
        if (!d->timer->isHandlerThread()) {
            d->stopped.wait(lock, [this] { return !d->stopping; });
        }
        return;
    }
    d->stopping = true;
    d->timerRunning = false;
    std::list<Impl::Entry> dropped;
    dropped.swap(d->queue);
    VideoFrameDelayerTimer* const timer = d->timer.get();
    lock.unlock();
    dropped.clear();
    // The handler takes the lock, so the wait happens without it; the timer object stays while stopping is set.
    timer->cancelAndWait();
    lock.lock();
    d->timer.reset();
    ++d->timerGeneration;
    d->stopping = false;
    d->stopped.notify_all();
}

bool VideoFrameDelayer::isInStoppedState() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return !d->timer;
}

} // namespace core::media
