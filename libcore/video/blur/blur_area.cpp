#include "libcore/video/blur/blur_area.h"

#include "libcore/media/i_video_sample.h"
#include "libcore/misc/cursor.h"
#include "libcore/video/interfaces/render/back_end_objects.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/mouse/i_mouse_manager.h"
#include "libcore/video/paint/blur.h"

#include <QDataStream>
#include <QMetaType>
#include <QRect>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace core::video::blur {

namespace {

using Vertices = QVector<QPair<QPointF, QPointF>>;

QString const kVisibleKey = QStringLiteral("blur_visable");
QString const kVerticesKey = QStringLiteral("vertices_for_blur");

void registerBlurTypes()
{
    static bool const registered = [] {
        qRegisterMetaTypeStreamOperators<QPair<QPointF, QPointF>>("QPair<QPointF,QPointF>");
        qRegisterMetaTypeStreamOperators<Vertices>("QVector<QPair<QPointF,QPointF> >");
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

struct BlurArea::Impl
{
    mouse::IMouseManager* manager = nullptr;
    // A standard mutex, so that the thread checker sees the ordering it makes.
    mutable std::mutex mutex;
    std::atomic<bool> visible{true};
    bool enabled = false;
    bool dragging = false;
    Vertices vertices;
    bool rebuild = true;
    std::list<QRectF> mask;
    // Video thread only.
    std::unique_ptr<render::IBlurPainter> factoryPainter;
    std::unique_ptr<paint::Blur> softwarePainter;
    // What the factory painter was last told of the visible flag; the flag reaches it on the video thread.
    bool painterVisible = true;
};

BlurArea::BlurArea(mouse::IMouseManager* manager) : d(std::make_unique<Impl>())
{
    d->manager = manager;
    registerBlurTypes();
    loadFromSettings();
}

BlurArea::~BlurArea()
{
    if (ID() >= 0)
        saveToSettings(true);
    d->factoryPainter.reset();
    d->softwarePainter.reset();
}

void BlurArea::initialize(std::shared_ptr<render::IFactory> const& factory)
{
    if (!factory)
        return;
    d->factoryPainter.reset(factory->createBlurPainter());
    d->softwarePainter = std::make_unique<paint::Blur>();
    // A factory without a blur painter leaves the blur area unready, and frames pass unblurred.
    if (!d->factoryPainter)
        return;
    d->painterVisible = d->visible;
    d->factoryPainter->setVisible(d->painterVisible);
    // A new painter has no mask yet.
    std::lock_guard<std::mutex> locker(d->mutex);
    d->rebuild = true;
}

bool BlurArea::isReady() const
{
    return d->factoryPainter != nullptr;
}

std::list<QRectF> BlurArea::buildMask(Vertices const& vertices)
{
    std::vector<QRectF> rects;
    for (auto const& pair : vertices) {
        if (pair.first == pair.second)
            continue;
        // Clipped by its edges rather than by moving a corner and shrinking the size, so that a rectangle dragged
        // past an edge ends exactly where it was released and not a rounding error short of it.
        double left = std::min(pair.first.x(), pair.second.x());
        double right = std::max(pair.first.x(), pair.second.x());
        double top = std::min(pair.first.y(), pair.second.y());
        double bottom = std::max(pair.first.y(), pair.second.y());
        if (right - left <= 0 || bottom - top <= 0)
            continue;
        // One wholly left of or above the frame keeps a size that is not positive and blurs nothing.
        left = std::max(left, 0.0);
        top = std::max(top, 0.0);
        if (right > 1) {
            if (left >= 1)
                continue;
            right = 1;
        }
        if (bottom > 1) {
            if (top >= 1)
                continue;
            bottom = 1;
        }
        rects.emplace_back(left, top, right - left, bottom - top);
    }
    auto const diagonal = [](QRectF const& r) { return r.width() * r.width() + r.height() * r.height(); };
    std::stable_sort(rects.begin(), rects.end(),
                     [&](QRectF const& a, QRectF const& b) { return diagonal(a) > diagonal(b); });
    std::list<QRectF> mask;
    for (auto const& rect : rects) {
        bool const inside =
            std::any_of(mask.begin(), mask.end(), [&](QRectF const& kept) { return kept.contains(rect); });
        if (!inside)
            mask.push_back(rect);
    }
    return mask;
}

std::shared_ptr<media::IVideoSample> BlurArea::apply(std::shared_ptr<media::IVideoSample>& sample)
{
    bool const visible = d->visible;
    if (d->factoryPainter && visible != d->painterVisible) {
        d->painterVisible = visible;
        d->factoryPainter->setVisible(visible);
    }
    if (!visible || !sample || !d->factoryPainter)
        return sample;
    bool emptyMask = false;
    {
        std::lock_guard<std::mutex> locker(d->mutex);
        if (d->rebuild) {
            d->rebuild = false;
            d->mask = buildMask(d->vertices);
            d->factoryPainter->resetMask(d->mask);
            d->softwarePainter->resetMask(d->mask);
        }
        emptyMask = d->mask.empty();
    }
    // Nothing to blur: the frame is already what it should be, and no painter is asked to refuse it.
    if (emptyMask)
        return sample;
    render::IBlurPainter* const painter = sample->m_sampleType == media::VideoSampleType::Image
                                              ? static_cast<render::IBlurPainter*>(d->softwarePainter.get())
                                              : d->factoryPainter.get();
    return painter->applyBlur(sample);
}

std::list<QRectF> BlurArea::mask() const
{
    std::lock_guard<std::mutex> locker(d->mutex);
    return d->mask;
}

void BlurArea::clear()
{
    std::lock_guard<std::mutex> locker(d->mutex);
    d->vertices.clear();
    d->rebuild = true;
}

void BlurArea::setVisible(bool visible)
{
    if (visible == d->visible)
        return;
    d->visible = visible;
    {
        std::lock_guard<std::mutex> locker(d->mutex);
        d->rebuild = true;
    }
    // The painters belong to the video thread: the next apply hands the flag to the factory painter.
    emit visibleChanged(visible);
}

bool BlurArea::isVisible() const
{
    return d->visible;
}

void BlurArea::setEnabled(bool enabled)
{
    if (enabled == d->enabled)
        return;
    d->enabled = enabled;
    if (d->manager) {
        if (enabled)
            d->manager->setMouseMode(mouse::Mode::EditingBlur);
        else if (d->manager->mouseMode() == mouse::Mode::EditingBlur)
            d->manager->setMouseMode(mouse::Mode::Normal);
    }
    emit enabledChanged(enabled);
}

bool BlurArea::isEnabled() const
{
    return d->enabled;
}

bool BlurArea::existBlur() const
{
    std::lock_guard<std::mutex> locker(d->mutex);
    return !d->vertices.isEmpty();
}

Vertices BlurArea::vertices() const
{
    std::lock_guard<std::mutex> locker(d->mutex);
    return d->vertices;
}

void BlurArea::setVertices(Vertices const& vertices)
{
    std::lock_guard<std::mutex> locker(d->mutex);
    d->vertices = vertices;
    d->rebuild = true;
}

misc::CursorShape BlurArea::cursorShape() const
{
    return d->enabled && d->visible ? misc::CursorShape::Brush : misc::CursorShape::Arrow;
}

bool BlurArea::mouseMoveEvent(QPointF const& point, QFlags<Qt::KeyboardModifier>)
{
    if (!d->enabled || !d->visible)
        return false;
    // While editing, every position belongs to the blur area, so nothing below it is hovered.
    if (!d->dragging)
        return true;
    std::lock_guard<std::mutex> locker(d->mutex);
    if (!d->vertices.isEmpty()) {
        d->vertices.last().second = point;
        d->rebuild = true;
    }
    return true;
}

bool BlurArea::mouseLeftButtonPressEvent(QPointF const& point)
{
    if (!d->enabled || !d->visible)
        return false;
    {
        std::lock_guard<std::mutex> locker(d->mutex);
        d->vertices.append({point, point});
        d->rebuild = true;
    }
    emit blurAdded();
    d->dragging = true;
    return true;
}

void BlurArea::mouseLeftButtonReleaseEvent(QPointF const&)
{
    if (d->enabled && d->visible)
        d->dragging = false;
}

void BlurArea::loadFromSettings()
{
    d->visible = getValue(kVisibleKey, false).toBool();
    QVariant const stored = getValue(kVerticesKey);
    Vertices vertices;
    if (stored.canConvert<Vertices>())
        vertices = stored.value<Vertices>();
    std::lock_guard<std::mutex> locker(d->mutex);
    d->vertices = vertices;
    d->rebuild = true;
}

bool BlurArea::saveToSettings(bool full)
{
    if (!full)
        return true;
    if (!setValue(kVisibleKey, bool(d->visible)))
        return false;
    Vertices const list = vertices();
    if (list.isEmpty())
        return deleteValue(kVerticesKey);
    return setValue(kVerticesKey, QVariant::fromValue(list));
}

} // namespace core::video::blur

#include "moc_blur_area.cpp"
