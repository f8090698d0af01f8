#pragma once

#include "libcore/telemetry/telemetry_info.h"

#include <QObject>

#include <cstdint>

namespace core::telemetry {

// Samples the program's performance figures on a timer and signals each sample.
class ITelemetryInfoCapturer : public QObject
{
    Q_OBJECT

public:
    explicit ITelemetryInfoCapturer(QObject* parent = nullptr) : QObject(parent) {}
    ~ITelemetryInfoCapturer() override = default;

    virtual void startCapturing(int intervalMs) = 0;
    virtual void stopCapturing() = 0;
    virtual bool isCapturingActive() const = 0;
    virtual double getCpuLoad() const = 0;
    virtual std::uint64_t getMemoryUsage() const = 0;
    virtual std::uint32_t getOutputFps() const = 0;

signals:
    void infoChanged(core::telemetry::TelemetryInfo const& info);
};

} // namespace core::telemetry
