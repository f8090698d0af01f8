#include "libcore/video/chromakey/yuv_ellipsoid/analyzer.h"

#include "libcore/video/chromakey/hsl/hsl_filter.h"

#include <QFutureWatcher>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace core::video::chromakey::yuv_ellipsoid {

namespace {

struct TaskResult
{
    EllipsoidDesc desc;
    bool fromAutosetup = false;
};

enum class RequestKind
{
    none,
    colors,
    frame,
};

// Above any saturation the integer formula gives for a lightness of at least 15.
constexpr int maxSaturation = 270;

std::int32_t nearestInteger(double value)
{
    // Halves go away from zero.
    return std::int32_t(std::lround(value));
}

std::int32_t YUVPoint::*const axes[3] = {&YUVPoint::y, &YUVPoint::u, &YUVPoint::v};
std::int32_t EllipsoidDesc::*const centers[3] = {&EllipsoidDesc::yCenter, &EllipsoidDesc::uCenter,
                                                 &EllipsoidDesc::vCenter};
std::int32_t EllipsoidDesc::*const radii[3] = {&EllipsoidDesc::yRadius, &EllipsoidDesc::uRadius,
                                               &EllipsoidDesc::vRadius};

EllipsoidDesc aroundOnePoint(YUVPoint const& point)
{
    return EllipsoidDesc{point.y, point.u, point.v, 1, 1, 1};
}

TaskResult fitColors(QVector<unsigned int> const& colors)
{
    QVector<YUVPoint> points;
    points.reserve(colors.size());
    for (unsigned int color : colors)
        points.append(rgbToYUV(color));
    return {fitEllipsoidToPoints(points), false};
}

TaskResult fitFrame(QImage const& frame)
{
    return {analyzeFrameColors(frame), true};
}

} // namespace

EllipsoidDesc fitEllipsoidToPoints(QVector<YUVPoint> const& points)
{
    if (points.isEmpty())
        return EllipsoidDesc();
    if (points.size() == 1)
        return aroundOnePoint(points.front());

    EllipsoidDesc desc;
    for (int axis = 0; axis < 3; ++axis) {
        std::int32_t minimum = 255;
        std::int32_t maximum = 0;
        for (YUVPoint const& point : points) {
            minimum = std::min(minimum, point.*axes[axis]);
            maximum = std::max(maximum, point.*axes[axis]);
        }
        double const half = double(maximum - minimum) * 0.5;
        desc.*centers[axis] = nearestInteger(minimum + half);
        desc.*radii[axis] = std::max(1, int(std::ceil(half)));
    }

    // The box's ellipsoid misses the points near its corners: grow it, keeping the centre, until each point in
    // turn is inside. Radii only grow, so points visited earlier stay inside.
    for (YUVPoint const& point : points) {
        float const d2 = normalizedSquaredDistance(desc, inverseSquares(desc), point);
        if (d2 > 1.0f) {
            float const scale = std::sqrt(d2);
            for (auto radius : radii)
                desc.*radius = std::int32_t(std::ceil(float(desc.*radius) * scale));
        }
    }
    return desc;
}

EllipsoidDesc fitEllipsoidToDistribution(QVector<YUVPoint> const& points)
{
    if (points.isEmpty())
        return EllipsoidDesc();
    if (points.size() == 1)
        return aroundOnePoint(points.front());

    double const n = double(points.size());
    EllipsoidDesc desc;
    for (int axis = 0; axis < 3; ++axis) {
        double sum = 0.0;
        for (YUVPoint const& point : points)
            sum += point.*axes[axis];
        std::int32_t const center = nearestInteger(sum / n);
        // Deviations from the integer centre, the one the key uses.
        double squares = 0.0;
        for (YUVPoint const& point : points) {
            double const d = double(point.*axes[axis] - center);
            squares += d * d;
        }
        double const sigma = std::sqrt(squares / n);
        desc.*centers[axis] = center;
        desc.*radii[axis] = std::max(1, int(std::ceil(3.9 * sigma)));
    }
    return desc;
}

EllipsoidDesc analyzeFrameColors(QImage const& frame)
{
    // The integer saturation of a fully saturated colour at middle lightness comes out above 255 (pure green is
    // 256), so an upper bound of 255 would leave out exactly the purest screen colours; only the lower bound
    // means something here.
    QVector<std::uint32_t> const colors = hsl::extractByHSLRegionFilter(frame, 15, 240, 60, maxSaturation);
    QVector<YUVPoint> points;
    points.reserve(colors.size());
    for (std::uint32_t color : colors)
        points.append(rgbToYUV(color));
    return fitEllipsoidToDistribution(points);
}

class Analyzer::Impl : public QObject
{
public:
    explicit Impl(Analyzer* analyzer) : owner(analyzer)
    {
        QObject::connect(&watcher, &QFutureWatcher<TaskResult>::finished, this, [this] { onFinished(); });
    }

    void queue(RequestKind kind, QVector<unsigned int> colors, QImage frame)
    {
        QMutexLocker const lock(&mutex);
        pendingKind = kind;
        pendingColors = std::move(colors);
        pendingFrame = std::move(frame);
        if (QThread::currentThread() == thread()) {
            launchNextTask();
        } else if (!launchPosted) {
            // The watcher belongs to this object's thread: start the fit there.
            launchPosted = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    QMutexLocker const lock(&mutex);
                    launchPosted = false;
                    launchNextTask();
                },
                Qt::QueuedConnection);
        }
    }

    // On this object's thread, with the mutex held.
    void launchNextTask()
    {
        if (pendingKind == RequestKind::none || running)
            return;
        RequestKind const kind = std::exchange(pendingKind, RequestKind::none);
        QVector<unsigned int> colors = std::exchange(pendingColors, {});
        QImage frame = std::exchange(pendingFrame, QImage());
        running = true;
        watcher.setFuture(QtConcurrent::run(
            QThreadPool::globalInstance(), [kind, colors = std::move(colors), frame = std::move(frame)] {
                // An exception must not reach the watcher's slot: a failed fit is no key.
                try {
                    return kind == RequestKind::frame ? fitFrame(frame) : fitColors(colors);
                } catch (std::exception const&) {
                    return TaskResult{EllipsoidDesc(), kind == RequestKind::frame};
                }
            }));
    }

    void onFinished()
    {
        {
            QMutexLocker const lock(&mutex);
            last = watcher.future().result();
            running = false;
            launchNextTask();
        }
        emit owner->lastResultUpdated();
    }

    Analyzer* owner;
    mutable QMutex mutex;
    RequestKind pendingKind = RequestKind::none;
    QVector<unsigned int> pendingColors;
    QImage pendingFrame;
    // A fit was started and its completion is not handled yet; only onFinished clears it, so a finished future
    // is never replaced before its result was taken.
    bool running = false;
    bool launchPosted = false;
    QFutureWatcher<TaskResult> watcher;
    TaskResult last;
};

Analyzer::Analyzer() : d(new Impl(this)) {}

Analyzer::~Analyzer()
{
    delete d;
}

void Analyzer::fitEllipsoidAnalyze(QSet<unsigned int> const& colors)
{
    QVector<unsigned int> list;
    list.reserve(colors.size());
    for (unsigned int color : colors)
        list.append(color);
    d->queue(RequestKind::colors, std::move(list), QImage());
}

void Analyzer::analyzeFrame(QImage const& frame)
{
    d->queue(RequestKind::frame, {}, frame);
}

EllipsoidDesc Analyzer::lastResult(bool* fromAutosetup) const
{
    QMutexLocker const lock(&d->mutex);
    if (fromAutosetup)
        *fromAutosetup = d->last.fromAutosetup;
    return d->last.desc;
}

bool Analyzer::isColorInside(EllipsoidDesc const& desc, unsigned int rgb) const
{
    return yuv_ellipsoid::isColorInside(desc, rgb);
}

} // namespace core::video::chromakey::yuv_ellipsoid
