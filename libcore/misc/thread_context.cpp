#include "libcore/misc/thread_context.h"

#include <list>
#include <mutex>

namespace core::misc {

using Job = std::unique_ptr<std::function<void()>>;

struct ThreadContext::Impl
{
    std::mutex mutex;
    std::list<Job> pending;
    // Set once at construction, so that posting threads read it without the lock.
    WakeUp wakeUp;
};

ThreadContext::ThreadContext() : d(std::make_unique<Impl>()) {}

ThreadContext::ThreadContext(WakeUp wakeUp) : d(std::make_unique<Impl>())
{
    d->wakeUp = std::move(wakeUp);
}

ThreadContext::~ThreadContext() = default;

void ThreadContext::runAsynchronously(std::function<void()> job)
{
    if (!job) {
        return;
    }
    auto held = std::make_unique<std::function<void()>>(std::move(job));
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->pending.push_back(std::move(held));
    }
    // After the job is in: an owner woken now finds it.
    if (d->wakeUp) {
        d->wakeUp();
    }
}

void ThreadContext::processEvents()
{
    std::list<Job> taken;
    {
        // The mutex only covers the swap, so posting threads never wait for running jobs.
        std::lock_guard<std::mutex> lock(d->mutex);
        if (d->pending.empty()) {
            return;
        }
        taken.swap(d->pending);
    }

    // Should a job throw despite the rule, what was taken but not run is not lost: it goes back ahead of whatever
    // was posted since.
    struct Restore
    {
        Impl& impl;
        std::list<Job>& rest;
        ~Restore()
        {
            if (rest.empty()) {
                return;
            }
            std::lock_guard<std::mutex> lock(impl.mutex);
            impl.pending.splice(impl.pending.begin(), rest);
        }
    } restore{*d, taken};

    while (!taken.empty()) {
        Job job = std::move(taken.front());
        taken.pop_front();
        std::function<void()> const run = *job;
        run();
    }
}

} // namespace core::misc
