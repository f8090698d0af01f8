#include "libcore/telemetry/telemetry_info_capturer.h"

#include "libcore/telemetry/telemetry_info_capturer_p.h"

#include "platform/machine/process_usage.h"

#include <stdexcept>
#include <string>

namespace core::telemetry {

TelemetryInfoCapturerImpl::TelemetryInfoCapturerImpl(TelemetryInfoCapturer* owner) : capturer(owner)
{
    connect(&timer, &QTimer::timeout, this, &TelemetryInfoCapturerImpl::onTimeout);
}

void TelemetryInfoCapturerImpl::sample()
{
    cpuLoad = cpuInfo.getUsage();
    std::uint64_t resident = 0;
    if (platform::machine::residentSize(&resident)) {
        memoryUsage = resident;
    }
    lastInfo = TelemetryInfo{outputFps.load(std::memory_order_relaxed), cpuLoad, memoryUsage};
    emit capturer->infoChanged(lastInfo);
}

void TelemetryInfoCapturerImpl::onTimeout()
{
    sample();
}

TelemetryInfoCapturer::TelemetryInfoCapturer(QObject* parent)
    : ITelemetryInfoCapturer(parent), d(std::make_unique<TelemetryInfoCapturerImpl>(this))
{
    static int const registered = qRegisterMetaType<TelemetryInfo>("core::telemetry::TelemetryInfo");
    Q_UNUSED(registered);
}

TelemetryInfoCapturer::~TelemetryInfoCapturer() = default;

void TelemetryInfoCapturer::startCapturing(int intervalMs)
{
    if (intervalMs < 1) {
        throw std::invalid_argument("Telemetry capture interval must be at least 1 ms, got " +
                                    std::to_string(intervalMs));
    }
    d->intervalMs = intervalMs;
    d->timer.stop();
    d->sample();
    d->timer.start(intervalMs);
}

void TelemetryInfoCapturer::stopCapturing()
{
    d->timer.stop();
}

bool TelemetryInfoCapturer::isCapturingActive() const
{
    return d->timer.isActive();
}

double TelemetryInfoCapturer::getCpuLoad() const
{
    return d->cpuLoad;
}

std::uint64_t TelemetryInfoCapturer::getMemoryUsage() const
{
    return d->memoryUsage;
}

std::uint32_t TelemetryInfoCapturer::getOutputFps() const
{
    return d->outputFps.load(std::memory_order_relaxed);
}

void TelemetryInfoCapturer::onActualFpsUpdated(unsigned int fps)
{
    d->outputFps.store(static_cast<std::uint32_t>(fps), std::memory_order_relaxed);
}

} // namespace core::telemetry

#include "moc_i_telemetry_info_capturer.cpp"
#include "moc_telemetry_info_capturer.cpp"
#include "moc_telemetry_info_capturer_p.cpp"
