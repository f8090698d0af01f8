#pragma once

#include "libcore/telemetry/telemetry_cpu_info.h"
#include "libcore/telemetry/telemetry_info.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>

namespace core::telemetry {

class TelemetryInfoCapturer;

// The private part of TelemetryInfoCapturer: the timer and what the samples measure.
class TelemetryInfoCapturerImpl : public QObject
{
    Q_OBJECT

public:
    explicit TelemetryInfoCapturerImpl(TelemetryInfoCapturer* owner);

    // Measures, stores and signals one sample.
    void sample();

    TelemetryInfoCapturer* const capturer;
    TelemetryInfo lastInfo;
    TelemetryCpuInfo cpuInfo;
    QTimer timer;
    std::int32_t intervalMs = 0;
    double cpuLoad = 0.0;
    std::uint64_t memoryUsage = 0;
    // Written by whatever thread the video engine reports on.
    std::atomic<std::uint32_t> outputFps{0};

private slots:
    void onTimeout();
};

} // namespace core::telemetry
