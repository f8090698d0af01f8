#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace camera_extension {

// Calls a handler on a thread of its own, first at once, then at every multiple of the interval from the start
// (on the steady clock, so a late tick does not shift the ones after it; ticks missed altogether are skipped).
class RepeatingTimer
{
public:
    RepeatingTimer(std::chrono::nanoseconds interval, std::function<void()> handler);
    // Cancels: waits for a running tick, and no tick starts after it returns. Not from the handler itself.
    ~RepeatingTimer();
    RepeatingTimer(RepeatingTimer const&) = delete;
    RepeatingTimer& operator=(RepeatingTimer const&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace camera_extension
