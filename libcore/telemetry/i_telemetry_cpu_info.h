#pragma once

namespace core::telemetry {

// Processor usage of the program, measured between two calls.
class ITelemetryCpuInfo
{
public:
    virtual ~ITelemetryCpuInfo() = default;
    virtual double getUsage() const = 0;
};

} // namespace core::telemetry
