#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

// The two small pieces of dispatching the display capturer needs: a queue that runs tasks one after another on a
// thread of its own, in the order they came, and a count of outstanding work that can be waited for.
namespace core::media::desktop::x11 {

class SerialQueue
{
public:
    explicit SerialQueue(std::string label);
    // Tasks not yet started are dropped; a running one finishes first, unless the queue is destroyed by its own
    // task, which then finishes after the queue is gone.
    ~SerialQueue();
    SerialQueue(SerialQueue const&) = delete;
    SerialQueue& operator=(SerialQueue const&) = delete;

    // False when the thread could not be started.
    bool isValid() const;
    // False, and the task dropped, when the queue does not run.
    bool async(std::function<void()> task);

private:
    struct State;
    std::shared_ptr<State> d;
};

class DispatchGroup
{
public:
    void enter();
    void leave();
    // Until every enter() has had its leave().
    void wait();

private:
    std::mutex m_mutex;
    std::condition_variable m_idle;
    long m_pending = 0;
};

} // namespace core::media::desktop::x11
