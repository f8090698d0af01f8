#include "platform/machine/host_clock.h"

#include <cerrno>
#include <ctime>

namespace platform::machine {

namespace {

constexpr std::uint64_t kNanosecondsPerSecond = 1000000000ull;

} // namespace

bool hostTimebase(HostTimebase* timebase)
{
    if (!timebase) {
        return false;
    }
    // The monotonic clock counts nanoseconds already.
    timebase->numerator = 1;
    timebase->denominator = 1;
    return true;
}

std::uint64_t hostTime()
{
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(now.tv_sec) * kNanosecondsPerSecond + static_cast<std::uint64_t>(now.tv_nsec);
}

bool waitUntilHostTime(std::uint64_t deadline)
{
    timespec until{};
    until.tv_sec = static_cast<time_t>(deadline / kNanosecondsPerSecond);
    until.tv_nsec = static_cast<long>(deadline % kNanosecondsPerSecond);
    // An absolute deadline makes a restart after a signal wait only for what is left, never longer.
    for (;;) {
        int const result = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
        if (result == 0) {
            return true;
        }
        if (result != EINTR) {
            return false;
        }
    }
}

} // namespace platform::machine
