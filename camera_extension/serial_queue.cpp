#include "camera_extension/serial_queue.h"

#include "camera_extension/log.h"

#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

namespace camera_extension {

struct SerialQueue::Impl
{
    using Clock = std::chrono::steady_clock;

    std::mutex mutex;
    std::condition_variable wake;
    // By due time; work posted for the same time keeps its order.
    std::multimap<Clock::time_point, std::function<void()>> work;
    bool stopped = false;
    std::thread thread;

    void run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopped) {
            if (work.empty()) {
                wake.wait(lock);
                continue;
            }
            auto const due = work.begin()->first;
            if (Clock::now() < due) {
                wake.wait_until(lock, due);
                continue;
            }
            std::function<void()> next = std::move(work.begin()->second);
            work.erase(work.begin());
            lock.unlock();
            try {
                next();
            } catch (std::exception const& error) {
                logError("Queued work failed: %s", error.what());
            } catch (...) {
                logError("Queued work failed");
            }
            lock.lock();
        }
    }

    void add(Clock::time_point due, std::function<void()> item)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopped)
                return;
            work.emplace(due, std::move(item));
        }
        wake.notify_all();
    }
};

SerialQueue::SerialQueue() : d(std::make_unique<Impl>())
{
    d->thread = std::thread([impl = d.get()] { impl->run(); });
}

SerialQueue::~SerialQueue()
{
    stop();
}

void SerialQueue::post(std::function<void()> work)
{
    d->add(Impl::Clock::now(), std::move(work));
}

void SerialQueue::postAfter(std::chrono::milliseconds delay, std::function<void()> work)
{
    d->add(Impl::Clock::now() + delay, std::move(work));
}

void SerialQueue::stop()
{
    std::multimap<Impl::Clock::time_point, std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stopped = true;
        dropped.swap(d->work);
    }
    d->wake.notify_all();
    if (d->thread.joinable())
        d->thread.join();
}

} // namespace camera_extension
