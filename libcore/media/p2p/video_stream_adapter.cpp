#include "libcore/media/p2p/video_stream_adapter.h"

#include "libcore/media/image_sample.h"
#include "libcore/media/video_sample_pool.h"
#include "libcore/telemetry/i_telemetry_cpu_info.h"
#include "libcore/telemetry/telemetry_factory.h"

#include <QMetaObject>
#include <QThread>

#include <libyuv/scale_argb.h>

#include <algorithm>
#include <cmath>

namespace core::media::p2p {

namespace {

constexpr int kDefaultTargetFPS = 30;
constexpr int kUpperBoundWhenUnset = 60;
constexpr int kLowerBoundWhenUnset = 10;

// Replaces the atomic's value by change(value), also when another thread changes it meanwhile.
template <typename Change> void updateAtomic(std::atomic<std::int32_t>& value, Change change)
{
    std::int32_t current = value.load();
    while (!value.compare_exchange_weak(current, change(current))) {
    }
}

// The frame-rate test: whether the frame at timestamp comes sooner than one period of fps after last. A frame
// earlier than the last (a source that started its clock again) passes, so that it does not hold every later frame
// back until its clock has caught up.
bool comesTooSoon(std::int64_t last, std::int64_t timestamp, int fps)
{
    if (fps <= 0 || last == 0 || timestamp == 0 || timestamp < last) {
        return false;
    }
    // Single precision with 2 ms of slack, so that a 30 fps source whose frames come 32 ms apart is not halved.
    return float(timestamp - last + 2) < 1000.0f / float(fps);
}

} // namespace

VideoStreamAdapter::VideoStreamAdapter(std::unique_ptr<core::telemetry::ITelemetryCpuInfo> cpuInfo, QObject* parent)
    : QObject(parent), m_timer(this), m_cpuInfo(std::move(cpuInfo))
{
    if (!m_cpuInfo) {
        m_cpuInfo = core::telemetry::TelemetryFactory::createCpuInfo();
    }
    m_timer.setInterval(regulationIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &VideoStreamAdapter::onTimer);
}

VideoStreamAdapter::~VideoStreamAdapter() = default;

int VideoStreamAdapter::clampToBounds(int fps) const
{
    int const max = m_maxFPS.load();
    int const min = m_minFPS.load();
    int const upper = max > 0 ? max : kUpperBoundWhenUnset;
    int const lower = min > 0 ? min : kLowerBoundWhenUnset;
    return std::max(std::min(fps, upper), lower);
}

void VideoStreamAdapter::setMandatoryMaxFPSLimit(int fps)
{
    m_maxFPS = fps;
    if (fps > 0) {
        updateAtomic(m_targetFPS, [fps](std::int32_t target) { return std::min(target, fps); });
    }
}

void VideoStreamAdapter::setMandatoryMinFPSLimit(int fps)
{
    m_minFPS = fps;
    if (fps > 0) {
        updateAtomic(m_targetFPS, [fps](std::int32_t target) { return std::max(target, fps); });
    }
}

void VideoStreamAdapter::setCPUUsageDropLimit(int percent)
{
    m_cpuDropLimit = percent;
    if (percent <= 0) {
        m_targetFPS = clampToBounds(kDefaultTargetFPS);
    }
    if (QThread::currentThread() == thread()) {
        applyDropLimit(percent);
    } else {
        QMetaObject::invokeMethod(
            this, [this] { applyDropLimit(m_cpuDropLimit.load()); }, Qt::QueuedConnection);
    }
}

void VideoStreamAdapter::applyDropLimit(int percent)
{
    if (percent > 0) {
        if (!m_timer.isActive()) {
            m_timer.start();
        }
    } else {
        m_timer.stop();
    }
}

void VideoStreamAdapter::setTargetFPS(int fps)
{
    m_targetFPS = clampToBounds(fps);
}

int VideoStreamAdapter::targetFPS() const
{
    return m_targetFPS.load();
}

bool VideoStreamAdapter::isRegulating() const
{
    return m_timer.isActive();
}

void VideoStreamAdapter::setMandatoryMaxResolution(QSize const& size)
{
    std::lock_guard<std::mutex> const lock(m_resolutionMutex);
    m_maxResolution = size;
}

QSize VideoStreamAdapter::mandatoryMaxResolution() const
{
    std::lock_guard<std::mutex> const lock(m_resolutionMutex);
    return m_maxResolution;
}

bool VideoStreamAdapter::shouldDrop(std::shared_ptr<IVideoSample> const& frame)
{
    if (!frame) {
        return true;
    }
    std::int64_t const timestamp = frame->startTime().count();
    if (comesTooSoon(m_lastTimestamp, timestamp, m_targetFPS.load())) {
        return true;
    }
    m_lastTimestamp = timestamp;
    return false;
}

bool VideoStreamAdapter::shouldDropByFPSLimit(std::shared_ptr<IVideoSample> const& frame, int fps) const
{
    return frame && comesTooSoon(m_lastTimestamp, frame->startTime().count(), fps);
}

bool VideoStreamAdapter::shouldResize(std::shared_ptr<IVideoSample> const& frame) const
{
    QSize const max = mandatoryMaxResolution();
    if (!frame || max.width() < 0 || max.height() < 0) {
        return false;
    }
    QSize const size = frame->size();
    return size.width() > max.width() || size.height() > max.height();
}

QSize VideoStreamAdapter::targetResolution(std::shared_ptr<IVideoSample> const& frame) const
{
    if (!frame) {
        return {};
    }
    QSize const max = mandatoryMaxResolution();
    QSize const size = frame->size();
    if (max.width() < 0 || max.height() < 0) {
        return size;
    }
    // A very thin frame would round to no width or height at all: keep at least one pixel of each.
    return size.scaled(max, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

std::shared_ptr<ImageSample> VideoStreamAdapter::adjustIfNeeded(std::shared_ptr<ImageSample> const& frame)
{
    if (!shouldResize(frame)) {
        return frame;
    }
    return resizedImageSample(frame, targetResolution(frame));
}

bool VideoStreamAdapter::hasTransportLayout(QImage const& image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        // Stored as 0xAARRGGBB words: blue, green, red, alpha in memory on this little-endian machine.
        return !image.isNull();
    default:
        return false;
    }
}

std::shared_ptr<ImageSample> VideoStreamAdapter::resizedImageSample(std::shared_ptr<ImageSample> const& frame,
                                                                    QSize const& size)
{
    if (!frame || frame->size() == size || size.width() < 1 || size.height() < 1) {
        return frame;
    }
    QImage const& source = frame->image();
    if (!hasTransportLayout(source)) {
        return frame;
    }
    if (!m_resizePool) {
        // Pictures in main memory, made without a render factory and without a limit: a sending thread keeps only
        // the few frames in flight.
        m_resizePool = std::make_shared<VideoSamplePool>(nullptr, VideoSampleType::Image, 0);
    }
    auto const copy = std::dynamic_pointer_cast<ImageSample>(m_resizePool->getAnySample(size));
    if (!copy) {
        return frame;
    }
    copy->m_startTime = frame->startTime();
    copy->setEndTime(frame->endTime());
    if (copy->size() != size) {
        copy->resize(size);
    }
    QImage& target = copy->image();
    if (target.size() != size || !hasTransportLayout(target)) {
        // No memory for the new size.
        return frame;
    }
    libyuv::ARGBScale(source.constBits(), int(source.bytesPerLine()), source.width(), source.height(), target.bits(),
                      int(target.bytesPerLine()), size.width(), size.height(), libyuv::kFilterBox);
    return copy;
}

void VideoStreamAdapter::onTimer()
{
    double const load = m_cpuInfo ? m_cpuInfo->getUsage() : 0.0;
    // Truncated to whole percent; a load that cannot be read (not a number) counts as none.
    int const percent = std::isfinite(load) ? int(std::clamp(load * 100, 0.0, 100000.0)) : 0;
    int const limit = m_cpuDropLimit.load();
    if (limit <= 0) {
        m_targetFPS = clampToBounds(kDefaultTargetFPS);
        return;
    }
    int const over = percent - limit;
    int const target = m_targetFPS.load();
    int next;
    if (over <= 0) {
        next = target + 1;
    } else if (over <= 2) {
        return;
    } else if (over <= 20) {
        next = target - 1;
    } else {
        next = target - 5;
    }
    m_targetFPS = clampToBounds(next);
}

} // namespace core::media::p2p

#include "moc_video_stream_adapter.cpp"
