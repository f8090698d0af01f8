#pragma once

#include <memory>

namespace core::telemetry {

class ITelemetryCpuInfo;

class TelemetryFactory
{
public:
    // A reader of its own, measuring from its first call.
    static std::unique_ptr<ITelemetryCpuInfo> createCpuInfo();
};

} // namespace core::telemetry
