#pragma once

#include <cstdint>

// The machine's host clock: a monotonic tick count that keeps running while the machine is awake, the ratio that
// turns ticks into nanoseconds, and a sleep until an absolute tick count. On this platform a tick is one
// nanosecond of CLOCK_MONOTONIC.
namespace platform::machine {

// ticks × numerator ÷ denominator = nanoseconds.
struct HostTimebase
{
    std::uint32_t numerator = 0;
    std::uint32_t denominator = 0;
};

// Fills the ratio of the host clock; false when it cannot be read (the ratio is then left unchanged).
bool hostTimebase(HostTimebase* timebase);

// The host clock now, in ticks.
std::uint64_t hostTime();

// Blocks the calling thread until the host clock has reached the deadline (in ticks); a deadline already passed
// returns at once. A signal delivered to the thread does not cut the wait short. False when the clock cannot be
// waited on.
bool waitUntilHostTime(std::uint64_t deadline);

} // namespace platform::machine
