#pragma once

#include "libcore/telemetry/i_telemetry_cpu_info.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace platform::machine {
struct HostTimebase;
struct ProcessorTimes;
} // namespace platform::machine

namespace core::telemetry {

// Reads the program's processor time and the host clock on every call and answers the average usage since the
// previous call, spread over all logical processors: a program busy on one of eight processors reads 0.125.
// Used by one thread at a time.
class TelemetryCpuInfo : public ITelemetryCpuInfo
{
public:
    // Where the measurement takes its figures from; an empty member keeps the default, the process accounting and
    // the host clock of the machine. Replacing them lets a test put two calls into the same microsecond or make a
    // query fail.
    struct Backend
    {
        std::function<bool(platform::machine::ProcessorTimes* times)> processorTimes;
        std::function<bool(platform::machine::HostTimebase* timebase)> hostTimebase;
        std::function<std::uint64_t()> hostTime;
    };

    explicit TelemetryCpuInfo(Backend backend = {});
    ~TelemetryCpuInfo() override;

    TelemetryCpuInfo(TelemetryCpuInfo const&) = delete;
    TelemetryCpuInfo& operator=(TelemetryCpuInfo const&) = delete;

    // 0 on the first call, when the processor times or the timebase cannot be read, and when no microsecond has
    // passed since the previous measurement (which then stays the reference).
    double getUsage() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::telemetry
