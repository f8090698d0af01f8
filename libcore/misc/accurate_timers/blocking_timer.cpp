#include "libcore/misc/accurate_timers/blocking_timer.h"

#include "platform/machine/host_clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

namespace core::misc::accurate_timers {

namespace {

constexpr std::uint64_t kNanosecondsPerSecond = 1000000000ull;
// Longest single sleep: short enough that an overshooting wake-up costs little, long enough not to spin.
constexpr std::uint64_t kSliceNs = 500000;
// Below this the next wake-up would most likely land past the deadline, so the wait ends here.
constexpr std::uint64_t kMinimumWaitNs = 100000;

class MachineClock final : public BlockingTimer::Clock
{
public:
    bool timebase(std::uint32_t& numerator, std::uint32_t& denominator) override
    {
        platform::machine::HostTimebase base;
        if (!platform::machine::hostTimebase(&base)) {
            return false;
        }
        numerator = base.numerator;
        denominator = base.denominator;
        return true;
    }
    std::uint64_t now() override { return platform::machine::hostTime(); }
    bool waitUntil(std::uint64_t deadline) override { return platform::machine::waitUntilHostTime(deadline); }
};

} // namespace

struct BlockingTimer::Impl
{
    std::shared_ptr<Clock> clock;
    std::uint32_t numerator = 1;
    std::uint32_t denominator = 1;
    std::atomic<std::uint64_t> period{0};
    std::uint64_t frameStart = 0;
    std::mutex wakeMutex;
    std::condition_variable wakeCondition;
    bool woken = false;

    // What is left of the period begun at the last tick(); 0 once it is over.
    std::uint64_t remainingNanoseconds() const
    {
        std::uint64_t const period = this->period.load();
        std::uint64_t const now = nowNanoseconds();
        std::uint64_t const elapsed = now > frameStart ? now - frameStart : 0;
        return elapsed >= period ? 0 : period - elapsed;
    }

    std::uint64_t toNanoseconds(std::uint64_t ticks) const { return ticks * numerator / denominator; }
    std::uint64_t toTicks(std::uint64_t nanoseconds) const { return nanoseconds * denominator / numerator; }
    std::uint64_t nowNanoseconds() const { return toNanoseconds(clock->now()); }
};

BlockingTimer::BlockingTimer() : BlockingTimer(std::make_shared<MachineClock>()) {}

BlockingTimer::BlockingTimer(std::shared_ptr<Clock> clock) : d(std::make_unique<Impl>())
{
    d->clock = clock ? std::move(clock) : std::make_shared<MachineClock>();
    std::uint32_t numerator = 0;
    std::uint32_t denominator = 0;
    // A clock without a usable ratio is taken to count nanoseconds, rather than dividing by zero later.
    if (d->clock->timebase(numerator, denominator) && numerator != 0 && denominator != 0) {
        d->numerator = numerator;
        d->denominator = denominator;
    }
}

BlockingTimer::~BlockingTimer() = default;

void BlockingTimer::startWithFPS(int fps)
{
    std::uint64_t period = 0;
    if (fps >= 1 && static_cast<std::uint64_t>(fps) <= kNanosecondsPerSecond) {
        period = static_cast<std::uint32_t>(kNanosecondsPerSecond) / static_cast<std::uint32_t>(fps);
    }
    d->period.exchange(period);
}

bool BlockingTimer::start(double milliseconds, bool repeat)
{
    (void)repeat;
    double const nanoseconds = milliseconds * 1000000.0;
    std::uint64_t period = 0;
    // Negative and not-a-number periods mean no waiting, as a nonsensical frame rate does.
    if (nanoseconds > 0) {
        period = nanoseconds >= static_cast<double>(std::numeric_limits<std::uint64_t>::max())
                     ? std::numeric_limits<std::uint64_t>::max()
                     : static_cast<std::uint64_t>(nanoseconds);
    }
    d->period.exchange(period);
    return true;
}

bool BlockingTimer::tick()
{
    d->frameStart = d->nowNanoseconds();
    return true;
}

bool BlockingTimer::waitTick()
{
    std::uint64_t const remaining = d->remainingNanoseconds();
    // A late frame is not made up: the next tick() starts a fresh period.
    if (remaining == 0) {
        return true;
    }

    std::uint64_t slice = kSliceNs;
    std::uint64_t waited = 0;
    do {
        std::uint64_t const left = remaining - waited;
        if (left < slice) {
            slice = left;
            if (left < kMinimumWaitNs) {
                return true;
            }
        }
        // What really passed is counted, so a wake-up that overshoots shortens what is left.
        std::uint64_t const start = d->clock->now();
        if (!d->clock->waitUntil(start + d->toTicks(slice))) {
            std::this_thread::sleep_for(std::chrono::nanoseconds(slice));
        }
        std::uint64_t const end = d->clock->now();
        waited += end > start ? d->toNanoseconds(end - start) : 0;
    } while (waited < remaining);
    return true;
}

bool BlockingTimer::waitTickOrWake(std::uint32_t periods)
{
    std::uint64_t const further = periods > 1 ? std::uint64_t(periods - 1) * d->period.load() : 0;
    std::uint64_t const remaining = d->remainingNanoseconds() + further;
    // A wait on a condition cannot sleep on the host clock, so what is left of the period becomes a deadline on the
    // steady clock (both are the monotonic clock here). The host clock was read first: the deadline errs late by
    // the microseconds in between, and the wait never ends before the period.
    auto const deadline =
        std::chrono::steady_clock::now() + std::chrono::nanoseconds(std::min<std::uint64_t>(
                                               remaining, std::uint64_t(std::numeric_limits<std::int64_t>::max() / 2)));
    std::unique_lock<std::mutex> lock(d->wakeMutex);
    bool const woken = d->wakeCondition.wait_until(lock, deadline, [this] { return d->woken; });
    d->woken = false;
    return woken;
}

void BlockingTimer::wake()
{
    {
        std::lock_guard<std::mutex> lock(d->wakeMutex);
        d->woken = true;
    }
    d->wakeCondition.notify_one();
}

} // namespace core::misc::accurate_timers
