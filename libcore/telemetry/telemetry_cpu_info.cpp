#include "libcore/telemetry/telemetry_cpu_info.h"

#include "platform/machine/host_clock.h"
#include "platform/machine/process_usage.h"

#include <QtGlobal>

#include <thread>

namespace core::telemetry {

namespace {

constexpr std::int64_t kMicrosecondsPerSecond = 1000000;

std::int32_t logicalProcessorCount()
{
    unsigned const count = std::thread::hardware_concurrency();
    return count == 0 ? 1 : static_cast<std::int32_t>(count);
}

// The four times summed, microseconds carried into whole seconds as they add up.
std::uint64_t totalMicroseconds(platform::machine::ProcessorTimes const& times)
{
    std::int64_t seconds = 0;
    std::int64_t microseconds = 0;
    for (platform::machine::CpuTime const* time :
         {&times.liveUser, &times.liveSystem, &times.endedUser, &times.endedSystem}) {
        seconds += time->seconds;
        microseconds += time->microseconds;
        seconds += microseconds / kMicrosecondsPerSecond;
        microseconds %= kMicrosecondsPerSecond;
    }
    std::int64_t const total = seconds * kMicrosecondsPerSecond + microseconds;
    return total > 0 ? static_cast<std::uint64_t>(total) : 0;
}

} // namespace

struct TelemetryCpuInfo::Impl
{
    std::uint64_t previousProcessorTime = 0; // microseconds; 0 until the first measurement
    std::uint64_t previousWallTime = 0;      // microseconds of the host clock
    std::uint32_t timebaseNumerator = 0;
    std::uint32_t timebaseDenominator = 0;
    std::int32_t processorCount = 1;

    Backend backend;

    explicit Impl(Backend b) : backend(std::move(b))
    {
        if (!backend.processorTimes) {
            backend.processorTimes = &platform::machine::processorTimes;
        }
        if (!backend.hostTimebase) {
            backend.hostTimebase = &platform::machine::hostTimebase;
        }
        if (!backend.hostTime) {
            backend.hostTime = &platform::machine::hostTime;
        }
        platform::machine::HostTimebase timebase;
        if (backend.hostTimebase(&timebase)) {
            timebaseNumerator = timebase.numerator;
            timebaseDenominator = timebase.denominator;
        } else {
            timebaseNumerator = 0;
            timebaseDenominator = 0;
            qWarning("Warning: mach_timebase_info failed in TelemetryCpuInfo::Impl(); CPU usage will be unavailable");
        }
        processorCount = logicalProcessorCount();
    }
};

TelemetryCpuInfo::TelemetryCpuInfo(Backend backend) : d(std::make_unique<Impl>(std::move(backend))) {}

TelemetryCpuInfo::~TelemetryCpuInfo() = default;

double TelemetryCpuInfo::getUsage() const
{
    platform::machine::ProcessorTimes times;
    if (!d->backend.processorTimes(&times)) {
        return 0.0;
    }
    std::uint64_t const processorTime = totalMicroseconds(times);

    if (d->timebaseDenominator == 0) {
        return 0.0;
    }
    std::uint64_t const wallTime = d->backend.hostTime() / 1000 * d->timebaseNumerator / d->timebaseDenominator;

    if (d->previousProcessorTime == 0) {
        d->previousProcessorTime = processorTime;
        d->previousWallTime = wallTime;
        return 0.0;
    }
    // The host clock never runs back; a wall time at or before the reference only means no time has passed.
    if (wallTime <= d->previousWallTime) {
        return 0.0;
    }
    double const usedProcessor = static_cast<double>(processorTime) - static_cast<double>(d->previousProcessorTime);
    double const elapsed = static_cast<double>(wallTime - d->previousWallTime);
    d->previousProcessorTime = processorTime;
    d->previousWallTime = wallTime;
    return usedProcessor / elapsed / static_cast<double>(d->processorCount);
}

} // namespace core::telemetry
