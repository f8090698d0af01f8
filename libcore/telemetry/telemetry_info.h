#pragma once

#include <QMetaType>

#include <cstdint>

namespace core::telemetry {

// One sample of the program's live performance figures.
struct TelemetryInfo
{
    // The frame rate the video engine last reported reaching.
    std::uint32_t outputFps = 0;
    // Share of the whole machine's processor capacity the program used since the previous sample, 0 to 1.
    double cpuLoad = 0.0;
    // Resident memory of the program, in bytes.
    std::uint64_t memoryUsage = 0;
};

} // namespace core::telemetry

Q_DECLARE_METATYPE(core::telemetry::TelemetryInfo)
