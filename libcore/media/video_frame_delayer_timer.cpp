#include "libcore/media/video_frame_delayer_timer.h"

#include "libcore/log/log_wrapper.h"

#include <QTextStream>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace core::media {

// Shared with the worker thread, so that a worker left running by a cancel from inside its handler still has its
// state after the timer object is gone.
struct VideoFrameDelayerTimer::Impl
{
    std::function<void()> handler;
    mutable std::mutex mutex;
    std::condition_variable wakeUp;
    std::thread worker;
    std::thread::id workerId;
    bool started = false;
    bool finished = false;
    bool armed = false;
    bool cancelled = false;
    std::chrono::steady_clock::time_point deadline;

    static void run(std::shared_ptr<Impl> const& state)
    {
        std::unique_lock<std::mutex> lock(state->mutex);
        while (!state->cancelled) {
            if (!state->armed) {
                state->wakeUp.wait(lock);
                continue;
            }
            if (std::chrono::steady_clock::now() < state->deadline) {
                state->wakeUp.wait_until(lock, state->deadline);
                continue;
            }
            state->armed = false;
            lock.unlock();
            try {
                state->handler();
            } catch (std::exception const& error) {
                P7::LogWrapper(P7::Error, vz::log::Channel::Video, __LINE__, __FILE__, __func__).textStream()
                    << "Timer handler failed: " << error.what();
            } catch (...) {
                P7::LogWrapper(P7::Error, vz::log::Channel::Video, __LINE__, __FILE__, __func__).textStream()
                    << "Timer handler failed.";
            }
            lock.lock();
        }
        state->finished = true;
        state->wakeUp.notify_all();
    }
};

VideoFrameDelayerTimer::VideoFrameDelayerTimer(std::function<void()> handler) : d(std::make_shared<Impl>())
{
    if (!handler) {
        throw std::invalid_argument("A timer needs a handler.");
    }
    d->handler = std::move(handler);
}

VideoFrameDelayerTimer::~VideoFrameDelayerTimer()
{
    cancelAndWait();
}

void VideoFrameDelayerTimer::arm(std::chrono::milliseconds delay)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->cancelled) {
        return;
    }
    d->deadline = std::chrono::steady_clock::now() + std::max(delay, std::chrono::milliseconds(0));
    d->armed = true;
    if (!d->started) {
        d->started = true;
        d->worker = std::thread(&Impl::run, d);
        d->workerId = d->worker.get_id();
    }
    d->wakeUp.notify_all();
}

void VideoFrameDelayerTimer::disarm()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->armed = false;
    d->wakeUp.notify_all();
}

bool VideoFrameDelayerTimer::isArmed() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->armed;
}

void VideoFrameDelayerTimer::cancelAndWait()
{
    std::thread worker;
    {
        std::unique_lock<std::mutex> lock(d->mutex);
        d->cancelled = true;
        d->armed = false;
        d->wakeUp.notify_all();
        if (d->started && std::this_thread::get_id() == d->workerId) {
            // From the handler: the worker ends when the handler returns.
            if (d->worker.joinable()) {
                d->worker.detach();
            }
            return;
        }
        if (!d->worker.joinable()) {
            // Another caller is joining the worker, or there never was one: wait for the same end.
            d->wakeUp.wait(lock, [this] { return !d->started || d->finished; });
            return;
        }
        worker = std::move(d->worker);
    }
    worker.join();
}

bool VideoFrameDelayerTimer::isCancelled() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->cancelled;
}

bool VideoFrameDelayerTimer::isHandlerThread() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->started && std::this_thread::get_id() == d->workerId;
}

} // namespace core::media
