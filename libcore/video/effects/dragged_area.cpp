#include "libcore/video/effects/dragged_area.h"

#include "libcore/misc/cursor.h"
#include "libcore/misc/geometry.h"
#include "libcore/video/mouse/portion.h"

#include <QColor>
#include <QDataStream>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace core::video::effects {

namespace {

enum class Mode : int
{
    Idle = 0,
    Resizing = 1,
    Moving = 2,
};

constexpr double kMinimumSide = 0.08;
constexpr double kRingWidth = 2.0;

} // namespace

struct DraggedArea::Impl
{
    double x = 0;
    double y = 0;
    double width = 1.0;
    double height = 1.0;
    QPointF dragOffset;
    double minimumHeight = kMinimumSide;
    double minimumWidth = kMinimumSide;
    Mode mode = Mode::Idle;
    mouse::Portion portion = mouse::Portion::Outside;
    misc::CursorShape cursorShape = misc::CursorShape::Arrow;

    QRectF rect() const { return QRectF(x, y, width, height); }

    // At most the frame's size, proportions kept, then inside the frame as far as the size allows.
    void normalise()
    {
        if (width > 1) {
            double const factor = 1 / width;
            width *= factor;
            height *= factor;
        }
        if (height > 1) {
            double const factor = 1 / height;
            width *= factor;
            height *= factor;
        }
        x = clampCoordinate(x, width);
        y = clampCoordinate(y, height);
    }

    static double clampCoordinate(double value, double size)
    {
        if (value < 0)
            return 0;
        return std::min(value, std::max(0.0, 1 - size));
    }

    void resize(QPointF const& p)
    {
        double const ratio = width / height;
        double nx = x;
        double ny = y;
        double nw = width;
        double nh = height;
        switch (portion) {
        case mouse::Portion::Left:
        case mouse::Portion::BottomLeft:
            nx = p.x();
            nw = width - (p.x() - x);
            nh = nw / ratio;
            break;
        case mouse::Portion::Top:
            ny = p.y();
            nh = height - (p.y() - y);
            nw = ratio * nh;
            break;
        case mouse::Portion::TopLeft:
            nx = p.x();
            nw = width - (p.x() - x);
            nh = nw / ratio;
            ny = (y + height) - nh;
            break;
        case mouse::Portion::Right:
        case mouse::Portion::BottomRight:
            nw = p.x() - x;
            nh = nw / ratio;
            break;
        case mouse::Portion::TopRight:
            nw = p.x() - x;
            nh = nw / ratio;
            ny = (y + height) - nh;
            break;
        case mouse::Portion::Bottom:
            nh = p.y() - y;
            nw = ratio * nh;
            break;
        default:
            return;
        }
        // Too small a candidate is refused whole, so that the area never collapses under the pointer.
        if (nw < minimumWidth || nh < minimumHeight)
            return;
        x = nx;
        y = ny;
        width = nw;
        height = nh;
    }
};

DraggedArea::DraggedArea() : d(std::make_unique<Impl>()) {}

DraggedArea::~DraggedArea() = default;

void DraggedArea::setPosition(QRectF const& rect)
{
    d->x = rect.x();
    d->y = rect.y();
    d->width = rect.width();
    d->height = rect.height();
    d->normalise();
}

QRectF DraggedArea::position() const
{
    return d->rect();
}

void DraggedArea::setSize(QSizeF const& size)
{
    d->width = size.width();
    d->height = size.height();
    d->normalise();
}

QSizeF DraggedArea::size() const
{
    return QSizeF(d->width, d->height);
}

QPointF DraggedArea::topLeft() const
{
    return QPointF(d->x, d->y);
}

void DraggedArea::setTopLeft(QPointF const& point)
{
    d->width -= point.x() - d->x;
    d->height -= point.y() - d->y;
    d->x = point.x();
    d->y = point.y();
    d->normalise();
}

void DraggedArea::updateAspectRatio(QSizeF const& size)
{
    d->width = d->width / ((d->width / d->height) / (size.width() / size.height()));
    d->normalise();
}

void DraggedArea::updatePosition(QRect const& rect, double scale)
{
    double const w = rect.right() - rect.left() + 1;
    double const h = rect.bottom() - rect.top() + 1;
    d->width = w / scale;
    d->height = (w / scale) / (w / h);
    d->x = rect.left() / scale;
    d->y = rect.top() / scale;
    d->normalise();
}

bool DraggedArea::mouseLeftButtonPressEvent(QPointF const& point)
{
    d->portion = mouse::portionAtPoint(d->rect(), point);
    d->cursorShape = mouse::cursorShapeAtPortion(d->portion);
    if (d->portion == mouse::Portion::Inside) {
        d->mode = Mode::Moving;
        d->dragOffset = point - QPointF(d->x, d->y);
    } else if (d->portion != mouse::Portion::Outside) {
        d->mode = Mode::Resizing;
    } else {
        d->mode = Mode::Idle;
    }
    return d->portion != mouse::Portion::Outside;
}

void DraggedArea::mouseMoveEvent(QPointF const& point)
{
    switch (d->mode) {
    case Mode::Idle:
        d->cursorShape = mouse::cursorShapeAtPortion(mouse::portionAtPoint(d->rect(), point));
        return;
    case Mode::Moving:
        d->x = point.x() - d->dragOffset.x();
        d->y = point.y() - d->dragOffset.y();
        break;
    case Mode::Resizing:
        d->resize(point);
        break;
    }
    d->normalise();
}

void DraggedArea::mouseLeftButtonReleaseEvent(QPointF const&)
{
    d->mode = Mode::Idle;
}

misc::CursorShape DraggedArea::cursorShape() const
{
    return d->cursorShape;
}

void DraggedArea::drawForUser(QPainter* painter, QRectF const& rect) const
{
    if (!painter)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QRectF const area = misc::relativePositionToGlobal(d->rect(), rect);
    QPainterPath path;
    path.addRect(area);
    path.addRect(area.adjusted(kRingWidth, kRingWidth, -kRingWidth, -kRingWidth));
    painter->fillPath(path, QBrush(QColor(QStringLiteral("#4094F7"))));
    painter->restore();
}

void DraggedArea::saveSettings(QDataStream& stream) const
{
    stream << d->x << d->y << d->width << d->height;
}

bool DraggedArea::loadSettings(QDataStream& stream)
{
    if (stream.atEnd())
        return false;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    stream >> x >> y >> width >> height;
    // Stored bytes cut short or spoilt would give an area without a size, which no pointer could grab again.
    if (stream.status() != QDataStream::Ok || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) ||
        !std::isfinite(height) || width <= 0 || height <= 0)
        return false;
    d->width = width;
    d->height = height;
    d->x = x;
    d->y = y;
    d->normalise();
    return true;
}

} // namespace core::video::effects
