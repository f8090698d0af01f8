#include "camera_extension/repeating_timer.h"

#include "camera_extension/log.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace camera_extension {

struct RepeatingTimer::Impl
{
    std::chrono::nanoseconds interval;
    std::function<void()> handler;
    std::mutex mutex;
    std::condition_variable wake;
    bool cancelled = false;
    std::thread thread;

    void run()
    {
        auto next = std::chrono::steady_clock::now();
        std::unique_lock<std::mutex> lock(mutex);
        while (!cancelled) {
            lock.unlock();
            try {
                handler();
            } catch (std::exception const& error) {
                logError("Timer tick failed: %s", error.what());
            } catch (...) {
                logError("Timer tick failed");
            }
            lock.lock();
            next += interval;
            auto const now = std::chrono::steady_clock::now();
            if (now > next + interval)
                next = now;
            wake.wait_until(lock, next, [this] { return cancelled; });
        }
    }
};

RepeatingTimer::RepeatingTimer(std::chrono::nanoseconds interval, std::function<void()> handler)
    : d(std::make_unique<Impl>())
{
    d->interval = interval;
    d->handler = std::move(handler);
    d->thread = std::thread([impl = d.get()] { impl->run(); });
}

RepeatingTimer::~RepeatingTimer()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->cancelled = true;
    }
    d->wake.notify_all();
    d->thread.join();
}

} // namespace camera_extension
