/*
 * Runs tasks in order on one thread, and separately counts work that can be waited for. async()
 * appends under the mutex and wakes run(), which takes one task at a time and calls it with the
 * mutex released, so a task may itself post more. The destructor sets stopping and takes the
 * waiting tasks away before it joins the thread.
 */
#include "libcore/media/desktop/x11/serial_queue.h"

#include <pthread.h>

#include <deque>
#include <system_error>
#include <thread>

namespace core::media::desktop::x11 {

struct SerialQueue::State
{
    std::string label;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    bool stopping = false;
    std::thread thread;

    void run()
    {
        // Thread names are cut to 15 characters; the end of the label tells the queues apart.
        std::string const name = label.size() > 15 ? label.substr(label.size() - 15) : label;
        pthread_setname_np(pthread_self(), name.c_str());
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return stopping || !tasks.empty(); });
                if (stopping)
                    return;
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            try {
                task();
            } catch (...) {
                // A task's failure is its own; the queue goes on.
            }
        }
    }
};

SerialQueue::SerialQueue(std::string label) : d(std::make_shared<State>())
{
    d->label = std::move(label);
    try {
        // The thread holds its own reference to the state, because after a detach run() still
        // locks the mutex and reads stopping once its task returns.
        std::shared_ptr<State> state = d;
        d->thread = std::thread([state] { state->run(); });
    } catch (std::system_error const&) {
    }
}

SerialQueue::~SerialQueue()
{
    // Receives the waiting tasks so that they are destroyed after the mutex is released, as
    // destroying their captures can run arbitrary code.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stopping = true;
        dropped.swap(d->tasks);
    }
    d->wake.notify_all();
    if (!d->thread.joinable())
        return;
    if (d->thread.get_id() == std::this_thread::get_id())
        d->thread.detach();
    else
        d->thread.join();
}

bool SerialQueue::isValid() const
{
    return d->thread.joinable();
}

bool SerialQueue::async(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (d->stopping || !d->thread.joinable())
            return false;
        d->tasks.push_back(std::move(task));
    }
    d->wake.notify_one();
    return true;
}

// Call it before handing the work out; otherwise wait() can find the count at zero and return
// early.
void DispatchGroup::enter()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_pending;
}

void DispatchGroup::leave()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (--m_pending == 0)
        m_idle.notify_all();
}

void DispatchGroup::wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return m_pending <= 0; });
}

} // namespace core::media::desktop::x11
