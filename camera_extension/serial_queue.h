#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace camera_extension {

// A thread that runs posted work one item at a time, in the order posted (delayed work when it is due).
class SerialQueue
{
public:
    SerialQueue();
    // Calls stop().
    ~SerialQueue();
    SerialQueue(SerialQueue const&) = delete;
    SerialQueue& operator=(SerialQueue const&) = delete;

    void post(std::function<void()> work);
    void postAfter(std::chrono::milliseconds delay, std::function<void()> work);
    // Finishes the item running, drops the rest and joins; later posts are dropped. Not from the queue itself.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace camera_extension
