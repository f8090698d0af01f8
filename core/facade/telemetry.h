#pragma once

#include <QMetaType>
#include <QObject>

#include <cstdint>
#include <memory>

namespace core {
class Core;
}

namespace core::facade {

// One sample of the program's live performance figures.
struct TelemetrySample
{
    // The frame rate the video engine last reported reaching.
    std::uint32_t outputFps = 0;
    // Share of the whole machine's processor capacity the program used since the previous sample, 0 to 1.
    double cpuLoad = 0.0;
    // Resident memory of the program, in bytes.
    std::uint64_t memoryUsage = 0;
};

// The interface's way to the engine's telemetry: sampling on and off, the latest figures and each new sample.
//
// Interface thread only; the samples are taken on it.
class Telemetry : public QObject
{
    Q_OBJECT

public:
    explicit Telemetry(core::Core& root, QObject* parent = nullptr);
    ~Telemetry() override;

    // Takes one sample at once, then one every intervalMs milliseconds (called again: the new interval); false,
    // with nothing started, for an interval below 1 ms or an engine without telemetry.
    bool start(int intervalMs);
    // The figures of the last sample stay readable.
    void stop();
    bool isSampling() const;
    // The last sample's processor load and memory, with the frame rate as last reported.
    TelemetrySample current() const;

signals:
    void sampled(core::facade::TelemetrySample const& sample);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::facade

Q_DECLARE_METATYPE(core::facade::TelemetrySample)
