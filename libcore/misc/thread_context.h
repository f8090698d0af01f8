#pragma once

#include <functional>
#include <memory>

namespace core::misc {

// Jobs that other threads hand to one owning thread, which runs them when it calls processEvents(). The video
// thread owns one and runs its jobs once per frame; objects that hold resources of its rendering context post
// their release here. An owner that sleeps while it has no frame to make is woken through the hook it gives.
class ThreadContext
{
public:
    // Called on the posting thread after each job is queued, outside the context's lock; it must not post here
    // itself, nor throw. Empty: nobody is woken.
    using WakeUp = std::function<void()>;

    ThreadContext();
    explicit ThreadContext(WakeUp wakeUp);
    // Jobs still pending are dropped without being run.
    ~ThreadContext();

    ThreadContext(ThreadContext const&) = delete;
    ThreadContext& operator=(ThreadContext const&) = delete;

    // Any thread. Appends the job, calls the wake-up hook and returns. An empty function is ignored.
    void runAsynchronously(std::function<void()> job);

    // Owning thread only. Runs, in posting order, the jobs pending when it was called; jobs posted meanwhile, also
    // by a running job, wait for the next call. Jobs must not throw; when one does, the exception passes to the
    // caller and the jobs not yet run go back to the front of the queue.
    void processEvents();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::misc
