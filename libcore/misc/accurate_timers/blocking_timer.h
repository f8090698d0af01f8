#pragma once

#include <cstdint>
#include <memory>

namespace core::misc::accurate_timers {

// The frame clock of the video thread: tick() marks the start of a frame, waitTick() blocks until one period has
// passed since then. The wait is made of short measured sleeps on absolute host-clock deadlines, so it holds the
// period to about a tenth of a millisecond without spinning. A frame that ran late is not made up.
//
// A thread with nothing to do in a frame waits with waitTickOrWake() instead: one sleep to the end of the period, which
// wake() from another thread cuts short, so an idle thread wakes once a period and not once a slice.
//
// tick(), waitTick() and waitTickOrWake() belong to one thread; the period may be changed from any thread and takes
// effect at the next wait.
class BlockingTimer
{
public:
    // The host clock the timer reads and sleeps on. The default is the machine's own; a test hands in a clock of its
    // own to watch the slices the timer asks for.
    class Clock
    {
    public:
        virtual ~Clock() = default;
        // ticks × numerator ÷ denominator = nanoseconds; false when the ratio cannot be read.
        virtual bool timebase(std::uint32_t& numerator, std::uint32_t& denominator) = 0;
        virtual std::uint64_t now() = 0;
        // Blocks until the clock reads at least the deadline; false when it cannot wait.
        virtual bool waitUntil(std::uint64_t deadline) = 0;
    };

    BlockingTimer();
    explicit BlockingTimer(std::shared_ptr<Clock> clock);
    ~BlockingTimer();

    BlockingTimer(BlockingTimer const&) = delete;
    BlockingTimer& operator=(BlockingTimer const&) = delete;

    // Period = 1 s ÷ rate; a rate below 1 or above 1,000,000,000 gives a period of 0 (no waiting).
    void startWithFPS(int fps);
    // Period in milliseconds, truncated to whole nanoseconds; the second argument is kept for callers that pass one
    // and has no effect.
    bool start(double milliseconds, bool repeat = true);
    bool tick();
    bool waitTick();
    // Waits for the end of the period in one sleep on the steady clock, ending as late as the system's timer slack
    // makes it (tens of microseconds), or at once when wake() is called. With periods above 1 the sleep runs on to the
    // end of that many periods counted from the tick. True when woken, false when the time ran out (or had already).
    bool waitTickOrWake(std::uint32_t periods = 1);
    // Any thread. Ends the waitTickOrWake() under way, or the next one when none is: a wake-up that comes between
    // two waits is kept for the next, never lost. waitTick() neither takes nor keeps it.
    void wake();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::misc::accurate_timers
