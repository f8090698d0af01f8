#include "core/video/driver/threaded_sample_handler.h"

#include "libcore/log/log_wrapper.h"

#include <QTextStream>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace core::video::driver {

struct ThreadedSampleHandler::Impl
{
    ISampleHandler* handler = nullptr;
    std::size_t maximumQueueSize = 0;
    std::atomic<bool> full{false};
    std::mutex mutex;
    std::deque<std::shared_ptr<media::ImageSample>> queue;
    std::atomic<bool> sampleReady{false};
    std::condition_variable sampleCondition;
    std::atomic<bool> running{false};
    std::thread thread;
    // start() and stop() may come from different threads (the video thread starts, the UI thread's mode switch or
    // the owner's destruction stops); this keeps the thread object itself consistent.
    std::mutex lifecycleMutex;
};

ThreadedSampleHandler::ThreadedSampleHandler(ISampleHandler* handler, std::size_t maximumQueueSize)
    : d(std::make_unique<Impl>())
{
    d->handler = handler;
    d->maximumQueueSize = maximumQueueSize;
}

ThreadedSampleHandler::~ThreadedSampleHandler()
{
    stop();
    std::lock_guard<std::mutex> lock(d->mutex);
    d->queue.clear();
}

void ThreadedSampleHandler::start()
{
    std::lock_guard<std::mutex> lifecycle(d->lifecycleMutex);
    if (d->running)
        return;
    d->running = true;
    d->thread = std::thread([this] { threadLoop(); });
}

void ThreadedSampleHandler::stop()
{
    std::lock_guard<std::mutex> lifecycle(d->lifecycleMutex);
    if (!d->running)
        return;
    {
        // Cleared under the queue's mutex so that the worker cannot miss the wake-up between its test and its wait.
        std::lock_guard<std::mutex> lock(d->mutex);
        d->running = false;
    }
    d->sampleCondition.notify_all();
    if (d->thread.joinable())
        d->thread.join();
}

bool ThreadedSampleHandler::processSample(std::shared_ptr<media::ImageSample> const& sample)
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (d->full)
            return false;
        d->queue.push_back(sample);
        if (d->maximumQueueSize != 0 && d->queue.size() >= d->maximumQueueSize)
            d->full = true;
        d->sampleReady = true;
    }
    d->sampleCondition.notify_one();
    return true;
}

void ThreadedSampleHandler::threadLoop()
{
    if (!d->handler)
        return;
    std::unique_lock<std::mutex> lock(d->mutex);
    while (d->running) {
        d->sampleCondition.wait(lock, [this] { return !d->running || d->sampleReady; });
        if (!d->running && !d->sampleReady)
            break;
        while (!d->queue.empty()) {
            std::shared_ptr<media::ImageSample> sample = std::move(d->queue.front());
            d->queue.pop_front();
            if (d->maximumQueueSize != 0 && d->queue.size() < d->maximumQueueSize)
                d->full = false;
            lock.unlock();
            try {
                d->handler->processSample(sample);
            } catch (std::exception const& error) {
                VZ_LOG(P7::Error, vz::log::Channel::VirtualCamera) << "Frame delivery failed: " << error.what();
            } catch (...) {
                VZ_LOG(P7::Error, vz::log::Channel::VirtualCamera) << "Frame delivery failed";
            }
            sample.reset();
            lock.lock();
        }
        d->sampleReady = false;
    }
}

} // namespace core::video::driver
