#include "libcore/video/blur/blur_area.h"

#include "libcore/media/image_sample.h"
#include "libcore/misc/cursor.h"
#include "libcore/video/gl/blur_painter.h"
#include "libcore/video/mouse/i_mouse_manager.h"
#include "libcore/video/paint/blur.h"
#include "libcore/video/render/i_factory.h"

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
// The box blur's reach in pixels on each side.
constexpr int kBlurRadius = 5;

void registerBlurTypes()
{
    static bool const registered = [] {
        qRegisterMetaTypeStreamOperators<QPair<QPointF, QPointF>>("QPair<QPointF,QPointF>");
        qRegisterMetaTypeStreamOperators<Vertices>("QVector<QPair<QPointF,QPointF> >");
        return true;
    }();
    Q_UNUSED(registered);
}

// The pixel rectangle of a frame-relative one, cut to the image.
QRect pixelRect(QRectF const& relative, QSize const& size)
{
    int const left = int(std::trunc(relative.x() * size.width()));
    int const top = int(std::trunc(relative.y() * size.height()));
    int const right = left + int(std::trunc(relative.width() * size.width())) - 1;
    int const bottom = top + int(std::trunc(relative.height() * size.height())) - 1;
    return QRect(QPoint(left, top), QPoint(right, bottom)).intersected(QRect(QPoint(0, 0), size));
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
    if (auto* gpu = dynamic_cast<gl::BlurPainter*>(d->factoryPainter.get()))
        gpu->setVisible(d->visible);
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
        QRectF rect = QRectF(pair.first, pair.second).normalized();
        if (rect.width() <= 0 || rect.height() <= 0)
            continue;
        if (rect.left() < 0) {
            rect.setWidth(rect.width() + rect.left());
            rect.moveLeft(0);
        }
        if (rect.top() < 0) {
            rect.setHeight(rect.height() + rect.top());
            rect.moveTop(0);
        }
        if (rect.right() > 1) {
            if (rect.left() >= 1)
                continue;
            rect.setWidth(1 - rect.left());
        }
        if (rect.bottom() > 1) {
            if (rect.top() >= 1)
                continue;
            rect.setHeight(1 - rect.top());
        }
        rects.push_back(rect);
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
    if (!d->visible || !sample || !d->factoryPainter)
        return sample;
    std::list<QRectF> mask;
    {
        std::lock_guard<std::mutex> locker(d->mutex);
        if (d->rebuild) {
            d->rebuild = false;
            d->mask = buildMask(d->vertices);
            if (auto* gpu = dynamic_cast<gl::BlurPainter*>(d->factoryPainter.get()))
                gpu->resetMask(d->mask);
        }
        mask = d->mask;
    }
    if (auto* image = dynamic_cast<media::ImageSample*>(sample.get())) {
        if (mask.empty() || image->image().isNull())
            return sample;
        QImage& picture = image->image();
        for (auto const& rect : mask) {
            QRect const area = pixelRect(rect, picture.size());
            if (area.isEmpty())
                continue;
            try {
                d->softwarePainter->blur(picture, area, kBlurRadius);
            } catch (std::invalid_argument const&) {
                // Not a 32-bit picture: nothing this painter can blur.
                return nullptr;
            }
        }
        return sample;
    }
    if (auto* gpu = dynamic_cast<gl::BlurPainter*>(d->factoryPainter.get()))
        return gpu->applyBlur(sample);
    return nullptr;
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
    // The GPU painter's flag is read there only while it blurs; the painter takes it under its own lock.
    if (auto* gpu = dynamic_cast<gl::BlurPainter*>(d->factoryPainter.get()))
        gpu->setVisible(visible);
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
