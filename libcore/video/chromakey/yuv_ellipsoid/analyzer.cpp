#include "libcore/video/chromakey/yuv_ellipsoid/analyzer.h"

#include "libcore/misc/tsan_annotations.h"
#include "libcore/video/chromakey/hsl/hsl_filter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QImage>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace core::video::chromakey::yuv_ellipsoid {

namespace {

struct TaskResult
{
    EllipsoidDesc desc;
    bool fromAutosetup = false;
};

// Where a fit leaves its result. The future carries none: the fit writes here under a lock that every thread
// checker sees, and the completion reads it after the future has finished.
struct ResultSlot
{
    std::mutex mutex;
    TaskResult result;
};

// Every fit is counted here with release order once it is built, and read with acquire order before it runs:
// the pool hands tasks over under a lock of its own that thread checkers cannot see.
std::atomic<unsigned long> handedOver{0};

// One fit on the global pool, with a future that finishes when the fit has run (what QtConcurrent::run does, but
// with the hand-over visible to thread checkers).
class FitTask : public QRunnable
{
public:
    explicit FitTask(std::function<void()> work) : m_work(std::move(work)) { m_interface.reportStarted(); }

    QFuture<void> future() { return m_interface.future(); }

    void run() override
    {
        handedOver.load(std::memory_order_acquire);
        m_work();
        m_interface.reportFinished();
    }

private:
    std::function<void()> m_work;
    QFutureInterface<void> m_interface;
};

QFuture<void> startFit(std::function<void()> work)
{
    auto* const task = new FitTask(std::move(work)); // the pool deletes it after the run
    QFuture<void> future = task->future();
    handedOver.fetch_add(1, std::memory_order_release);
    QThreadPool::globalInstance()->start(task);
    return future;
}

QEvent::Type launchEventType()
{
    static QEvent::Type const type = QEvent::Type(QEvent::registerEventType());
    return type;
}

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
        QObject::connect(&watcher, &QFutureWatcher<void>::finished, this, [this] { onFinished(); });
    }

    void queue(RequestKind kind, QVector<unsigned int> colors, QImage frame)
    {
        std::lock_guard<std::mutex> const lock(mutex);
        pendingKind = kind;
        pendingColors = std::move(colors);
        pendingFrame = std::move(frame);
        if (QThread::currentThread() == thread()) {
            launchNextTask();
        } else if (!launchPosted) {
            // The watcher belongs to this object's thread: start the fit there. An event rather than a queued
            // call, so that the hand-over can be shown to thread checkers, which do not see Qt's event queue.
            launchPosted = true;
            auto* const event = new QEvent(launchEventType());
            misc::tsan::release(event);
            QCoreApplication::postEvent(this, event);
        }
    }

    void customEvent(QEvent* event) override
    {
        // Before the event is read: it was made on the posting thread.
        misc::tsan::acquire(event);
        if (event->type() != launchEventType())
            return;
        std::lock_guard<std::mutex> const lock(mutex);
        launchPosted = false;
        launchNextTask();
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
        auto slot = std::make_shared<ResultSlot>();
        runningSlot = slot;
        watcher.setFuture(startFit([kind, colors = std::move(colors), frame = std::move(frame), slot] {
            TaskResult result{EllipsoidDesc(), kind == RequestKind::frame};
            // An exception must not leave the pool's thread: a failed fit is no key.
            try {
                result = kind == RequestKind::frame ? fitFrame(frame) : fitColors(colors);
            } catch (std::exception const&) {
            }
            std::lock_guard<std::mutex> const lock(slot->mutex);
            slot->result = result;
        }));
    }

    void onFinished()
    {
        {
            std::lock_guard<std::mutex> const lock(mutex);
            if (runningSlot) {
                std::lock_guard<std::mutex> const resultLock(runningSlot->mutex);
                last = runningSlot->result;
            }
            runningSlot.reset();
            running = false;
            launchNextTask();
        }
        emit owner->lastResultUpdated();
    }

    Analyzer* owner;
    mutable std::mutex mutex;
    RequestKind pendingKind = RequestKind::none;
    QVector<unsigned int> pendingColors;
    QImage pendingFrame;
    // A fit was started and its completion is not handled yet; only onFinished clears it, so a finished future
    // is never replaced before its result was taken.
    bool running = false;
    bool launchPosted = false;
    std::shared_ptr<ResultSlot> runningSlot;
    QFutureWatcher<void> watcher;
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
    // A deep copy: a picture over a frame pool's buffer does not keep that buffer alive or unchanged.
    d->queue(RequestKind::frame, {}, frame.copy());
}

EllipsoidDesc Analyzer::lastResult(bool* fromAutosetup) const
{
    std::lock_guard<std::mutex> const lock(d->mutex);
    if (fromAutosetup)
        *fromAutosetup = d->last.fromAutosetup;
    return d->last.desc;
}

bool Analyzer::isColorInside(EllipsoidDesc const& desc, unsigned int rgb) const
{
    return yuv_ellipsoid::isColorInside(desc, rgb);
}

} // namespace core::video::chromakey::yuv_ellipsoid

#include "moc_analyzer.cpp"
