#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace platform::executor {

// A thread of its own that runs posted tasks one at a time, in the order they were posted; a delayed task runs
// once it is due, after the tasks due before it.
//
// Threads: every call may come from any thread, the queue's own included (see each). A task runs without any lock
// of the queue held, so it may post to the queue, stop it or destroy it.
class SerialQueue
{
public:
    // What stop() does with the tasks that have not started.
    enum class Pending
    {
        Drop, // destroyed unrun
        Run,  // run first, in order; delayed tasks that are not due yet are dropped all the same
    };

    struct Options
    {
        // The thread's name; names are cut to 15 characters, keeping the end, which tells the queues apart.
        std::string name;
        // What the destructor does with pending tasks.
        Pending whenDestroyed = Pending::Drop;
        // Called on the queue's thread with the text of an exception a task let out; the queue goes on with the
        // next task. Empty: the exception is dropped. It must not throw.
        std::function<void(char const* what)> failed;
    };

    SerialQueue();
    explicit SerialQueue(Options options);
    // stop(options.whenDestroyed).
    ~SerialQueue();
    SerialQueue(SerialQueue const&) = delete;
    SerialQueue& operator=(SerialQueue const&) = delete;

    // False when the thread could not be started (the process is out of threads): every post is refused then.
    bool isValid() const;
    // Whether the caller runs on the queue's thread.
    bool isCurrent() const;

    // Appends the task. False, and the task destroyed on the caller's thread, once the queue is stopping or when
    // it never ran.
    bool post(std::function<void()> task);
    bool postAfter(std::chrono::milliseconds delay, std::function<void()> task);
    // Posts the task and waits until it has run: true when it ran to its end, false when it was refused, dropped
    // by a stop or threw. From the queue's own thread it runs at once, ahead of what is queued, since waiting
    // there would never end.
    bool postAndWait(std::function<void()> task);

    // Refuses posts from now on, deals with the pending tasks as told, lets the running task finish and joins the
    // thread. From the queue's own thread (a task that stops or destroys its queue) it does not wait: the thread
    // finishes the task, deals with the pending ones and ends by itself. Later calls do nothing more.
    void stop(Pending pending = Pending::Drop);

private:
    struct State;
    std::shared_ptr<State> d;
};

} // namespace platform::executor
