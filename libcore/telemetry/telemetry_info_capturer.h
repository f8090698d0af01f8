#pragma once

#include "libcore/telemetry/i_telemetry_info_capturer.h"

#include <memory>

namespace core::telemetry {

class TelemetryInfoCapturerImpl;

// Lives on the UI thread, where its samples are taken and signalled. The frame rate may be reported from any
// thread.
class TelemetryInfoCapturer : public ITelemetryInfoCapturer
{
    Q_OBJECT

public:
    // Nothing is measured until startCapturing().
    explicit TelemetryInfoCapturer(QObject* parent = nullptr);
    ~TelemetryInfoCapturer() override;

    // Takes one sample at once and signals it, then one every intervalMs milliseconds; called while running, it
    // does the same with the new interval. Throws std::invalid_argument for an interval below 1 ms.
    void startCapturing(int intervalMs) override;
    // The values of the last sample stay readable.
    void stopCapturing() override;
    bool isCapturingActive() const override;
    double getCpuLoad() const override;
    std::uint64_t getMemoryUsage() const override;
    // As last received, whether or not a sample has carried it yet.
    std::uint32_t getOutputFps() const override;

public slots:
    // Kept for the next sample; signals nothing.
    void onActualFpsUpdated(unsigned int fps);

private:
    std::unique_ptr<TelemetryInfoCapturerImpl> d;
};

} // namespace core::telemetry
