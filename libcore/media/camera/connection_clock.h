#pragma once

#include <chrono>
#include <memory>

namespace core::media::camera {

// The clock a camera hub measures its connection attempts with: a camera that has neither answered nor failed
// within the time-out reads as failed. Replaceable so that the time-out can be reached without waiting for it.
//
// Threads: now() is called from any thread at any time, concurrently (every client asks the hub for its state,
// the video thread draws, the explorer reconnects), so an implementation must be safe to read from several
// threads at once; the hub never calls it with a lock of the clock's own held. The clock must be monotonic.
class IConnectionClock
{
public:
    virtual ~IConnectionClock() = default;

    virtual std::chrono::milliseconds now() const = 0;
};

// The default clock: the process's steady clock.
class SteadyConnectionClock final : public IConnectionClock
{
public:
    std::chrono::milliseconds now() const override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
};

} // namespace core::media::camera
