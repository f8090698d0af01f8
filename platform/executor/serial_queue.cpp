#include "platform/executor/serial_queue.h"

#include <pthread.h>

#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace platform::executor {

namespace {

using Clock = std::chrono::steady_clock;
using Tasks = std::multimap<Clock::time_point, std::function<void()>>;

} // namespace

// Shared with the thread, which keeps it alive when the queue is destroyed by one of its own tasks.
struct SerialQueue::State
{
    Options options;
    std::mutex mutex;
    std::condition_variable wake;
    // By due time; tasks due at the same time keep their order.
    Tasks tasks;
    bool stopping = false;
    Pending pending = Pending::Drop;
    std::thread thread;
    // Set before the thread starts, read without the lock.
    std::thread::id threadId;

    void runTask(std::function<void()>& task) const
    {
        try {
            task();
        } catch (std::exception const& error) {
            if (options.failed)
                options.failed(error.what());
        } catch (...) {
            if (options.failed)
                options.failed("unknown exception");
        }
        // Destroyed here, outside the lock: what it holds may post, or wait for someone who does.
        task = nullptr;
    }

    void run()
    {
        std::string const& name = options.name;
        if (!name.empty()) {
            std::string const cut = name.size() > 15 ? name.substr(name.size() - 15) : name;
            pthread_setname_np(pthread_self(), cut.c_str());
        }
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping) {
            if (tasks.empty()) {
                wake.wait(lock);
                continue;
            }
            auto const due = tasks.begin()->first;
            if (Clock::now() < due) {
                wake.wait_until(lock, due);
                continue;
            }
            std::function<void()> task = std::move(tasks.begin()->second);
            tasks.erase(tasks.begin());
            lock.unlock();
            runTask(task);
            lock.lock();
        }
        Tasks left;
        left.swap(tasks);
        Pending const how = pending;
        lock.unlock();
        if (how == Pending::Run) {
            auto const now = Clock::now();
            for (auto& entry : left) {
                if (entry.first > now)
                    break;
                runTask(entry.second);
            }
        }
        // Whatever is left goes here, on the queue's thread, outside the lock.
    }

    bool add(Clock::time_point due, std::function<void()>& task)
    {
        if (!task)
            return false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping || threadId == std::thread::id())
                return false;
            tasks.emplace(due, std::move(task));
        }
        wake.notify_all();
        return true;
    }
};

SerialQueue::SerialQueue() : SerialQueue(Options{}) {}

SerialQueue::SerialQueue(Options options) : d(std::make_shared<State>())
{
    d->options = std::move(options);
    try {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->thread = std::thread([state = d] { state->run(); });
        d->threadId = d->thread.get_id();
    } catch (std::system_error const&) {
        // Not valid: every post is refused.
    }
}

SerialQueue::~SerialQueue()
{
    stop(d->options.whenDestroyed);
}

bool SerialQueue::isValid() const
{
    return d->threadId != std::thread::id();
}

bool SerialQueue::isCurrent() const
{
    return isValid() && d->threadId == std::this_thread::get_id();
}

bool SerialQueue::post(std::function<void()> task)
{
    return d->add(Clock::now(), task);
}

bool SerialQueue::postAfter(std::chrono::milliseconds delay, std::function<void()> task)
{
    return d->add(Clock::now() + delay, task);
}

bool SerialQueue::postAndWait(std::function<void()> task)
{
    if (!task)
        return false;
    if (isCurrent()) {
        {
            std::lock_guard<std::mutex> lock(d->mutex);
            if (d->stopping)
                return false;
        }
        bool ran = false;
        std::function<void()> now = [&] {
            task();
            ran = true;
        };
        d->runTask(now);
        return ran;
    }

    struct Handshake
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool ran = false;
    };
    // Tells the waiter when the posted task is destroyed: after it ran, or unrun when a stop dropped it.
    struct Signal
    {
        std::shared_ptr<Handshake> handshake;
        bool ran = false;
        ~Signal()
        {
            {
                std::lock_guard<std::mutex> lock(handshake->mutex);
                handshake->finished = true;
                handshake->ran = ran;
            }
            handshake->done.notify_all();
        }
    };
    auto const handshake = std::make_shared<Handshake>();
    auto signal = std::make_shared<Signal>();
    signal->handshake = handshake;
    bool const posted = post([signal = std::move(signal), task = std::move(task)] {
        task();
        signal->ran = true;
    });
    if (!posted)
        return false;
    std::unique_lock<std::mutex> lock(handshake->mutex);
    handshake->done.wait(lock, [&] { return handshake->finished; });
    return handshake->ran;
}

void SerialQueue::stop(Pending pending)
{
    Tasks dropped;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (d->stopping)
            return;
        d->stopping = true;
        d->pending = pending;
        // Without a thread nobody else would ever run or drop them.
        if (pending == Pending::Drop || !isValid())
            dropped.swap(d->tasks);
    }
    d->wake.notify_all();
    // The dropped tasks go here, outside the lock, before the join: one of them may hold what a running task waits
    // for.
    dropped.clear();
    if (!d->thread.joinable())
        return;
    if (isCurrent())
        d->thread.detach();
    else
        d->thread.join();
}

} // namespace platform::executor
