/*
 * Relays the engine's telemetry capturer to the interface: start() and stop() drive it, its
 * reports are converted and emitted as sampled(), and current() reads its latest figures. Without
 * a capturer, calls do nothing and return false or zeros.
 */
#include "core/facade/telemetry.h"

#include "core/core/core.h"
#include "libcore/telemetry/telemetry_info.h"
#include "libcore/telemetry/telemetry_info_capturer.h"

#include <QPointer>

namespace core::facade {

namespace {

TelemetrySample toFacade(core::telemetry::TelemetryInfo const& info)
{
    TelemetrySample sample;
    sample.outputFps = info.outputFps;
    sample.cpuLoad = info.cpuLoad;
    sample.memoryUsage = info.memoryUsage;
    return sample;
}

} // namespace

class Telemetry::Impl
{
public:
    // Becomes null by itself when the capturer is destroyed, which is why each method tests it
    // again before use.
    QPointer<core::telemetry::TelemetryInfoCapturer> capturer;
};

Telemetry::Telemetry(core::Core& root, QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    // Registered so that sampled() can also travel through a queued connection, which has to copy
    // its argument.
    qRegisterMetaType<core::facade::TelemetrySample>();
    d->capturer = root.infoCapturer();
    // The capturer samples on the interface thread; a report from elsewhere would come queued.
    if (d->capturer)
        connect(d->capturer, &core::telemetry::TelemetryInfoCapturer::infoChanged, this,
                [this](core::telemetry::TelemetryInfo const& info) { emit sampled(toFacade(info)); });
}

Telemetry::~Telemetry() = default;

bool Telemetry::start(int intervalMs)
{
    if (!d->capturer || intervalMs < 1)
        return false;
    d->capturer->startCapturing(intervalMs);
    return true;
}

void Telemetry::stop()
{
    if (d->capturer)
        d->capturer->stopCapturing();
}

bool Telemetry::isSampling() const
{
    return d->capturer && d->capturer->isCapturingActive();
}

TelemetrySample Telemetry::current() const
{
    // Starts with all figures at zero, which is what a caller gets without a capturer.
    TelemetrySample sample;
    if (!d->capturer)
        return sample;
    sample.outputFps = d->capturer->getOutputFps();
    sample.cpuLoad = d->capturer->getCpuLoad();
    sample.memoryUsage = d->capturer->getMemoryUsage();
    return sample;
}

} // namespace core::facade

#include "moc_telemetry.cpp"
