#include "ui/dialogs/crop_area.h"

#include "libcore/misc/geometry.h"
#include "ui/common/types/dpi.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace ui::dialogs {

namespace {

// A coordinate this close to a border of the frame after a move is put on it.
constexpr double kCropSnap = 0.00001;

double snapToBorder(double value)
{
    if (std::abs(value) < kCropSnap)
        return 0.0;
    if (std::abs(value - 1.0) < kCropSnap)
        return 1.0;
    return value;
}

// The dragged edge or corner once the pointer passed the opposite edge, so that the size never turns negative.
int exchangedHandle(int handle, QPointF const& p, QRectF const& a)
{
    bool const pastRight = p.x() > a.x() + a.width();
    bool const pastLeft = p.x() < a.x();
    bool const pastBottom = p.y() > a.y() + a.height();
    bool const pastTop = p.y() < a.y();
    switch (handle) {
    case CropArea::Left:
        return pastRight ? CropArea::Right : handle;
    case CropArea::Right:
        return pastLeft ? CropArea::Left : handle;
    case CropArea::Top:
        return pastBottom ? CropArea::Bottom : handle;
    case CropArea::Bottom:
        return pastTop ? CropArea::Top : handle;
    case CropArea::TopLeft:
        if (pastRight)
            return pastBottom ? CropArea::BottomRight : CropArea::TopRight;
        return pastBottom ? CropArea::BottomLeft : handle;
    case CropArea::TopRight:
        if (pastLeft)
            return pastBottom ? CropArea::BottomLeft : CropArea::TopLeft;
        return pastBottom ? CropArea::BottomRight : handle;
    case CropArea::BottomLeft:
        if (pastRight)
            return pastTop ? CropArea::TopRight : CropArea::BottomRight;
        return pastTop ? CropArea::TopLeft : handle;
    case CropArea::BottomRight:
        if (pastLeft)
            return pastTop ? CropArea::TopLeft : CropArea::BottomLeft;
        return pastTop ? CropArea::TopRight : handle;
    default:
        return handle;
    }
}

// Shift: a square in the frame's pixels. An edge keeps the centre across it; a corner keeps the opposite corner.
QRectF squared(QRectF const& area, int handle, QSizeF const& frame)
{
    double x = area.x() * frame.width();
    double y = area.y() * frame.height();
    double w = area.width() * frame.width();
    double h = area.height() * frame.height();
    if (handle == CropArea::Left || handle == CropArea::Right) {
        double const centre = y + h / 2;
        h = w;
        y = centre - h / 2;
    } else if (handle == CropArea::Top || handle == CropArea::Bottom) {
        double const centre = x + w / 2;
        w = h;
        x = centre - w / 2;
    } else {
        double const side = std::min(w, h);
        if (handle & CropArea::Left)
            x += w - side;
        if (handle & CropArea::Top)
            y += h - side;
        w = h = side;
    }
    if (w > frame.width() || h > frame.height())
        w = h = std::min({frame.width(), frame.height(), w, h});
    QRectF result(x / frame.width(), y / frame.height(), w / frame.width(), h / frame.height());
    // The far limit wins over 0 when the square is wider than the room left.
    result.moveLeft(std::min(std::max(result.x(), 0.0), 1.0 - result.width()));
    result.moveTop(std::min(std::max(result.y(), 0.0), 1.0 - result.height()));
    return result;
}

} // namespace

struct CropArea::Impl
{
    QRectF area{0, 0, 1, 1};
    int dragged = None;
    QPointF last;
    QColor frameColor;
};

CropArea::CropArea() : d(std::make_unique<Impl>()) {}

CropArea::~CropArea() = default;

QRectF CropArea::area() const
{
    return d->area;
}

void CropArea::setArea(QRectF const& area)
{
    d->area = area;
}

double CropArea::areaOffset()
{
    return 3.0;
}

void CropArea::setFrameColor(QColor const& color)
{
    d->frameColor = color;
}

int CropArea::handleAt(QPointF const& p) const
{
    QRectF const& a = d->area;
    double const t = kGrabBand;
    QRectF const inner(a.x() + t, a.y() + t, a.width() - 2 * t, a.height() - 2 * t);
    auto const within = [&p](QRectF const& r) {
        return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
    };
    if (inner.width() > 0 && inner.height() > 0 && within(inner))
        return Inside;
    if (!within(QRectF(a.x() - t, a.y() - t, a.width() + 2 * t, a.height() + 2 * t)))
        return None;
    int handle = None;
    if (p.x() < inner.left())
        handle |= Left;
    else if (p.x() > inner.right())
        handle |= Right;
    if (p.y() < inner.top())
        handle |= Top;
    else if (p.y() > inner.bottom())
        handle |= Bottom;
    return handle;
}

int CropArea::draggedHandle() const
{
    return d->dragged;
}

void CropArea::mousePressEvent(QPointF const& point)
{
    d->dragged = handleAt(point);
    d->last = point;
}

void CropArea::mouseReleaseEvent(QPointF const& point)
{
    d->dragged = None;
    d->last = point;
}

void CropArea::mouseMoveEvent(QPointF const& point, Qt::KeyboardModifiers modifiers, QSizeF const& frameSize)
{
    if (d->dragged != None && d->dragged != Inside) {
        d->dragged = exchangedHandle(d->dragged, point, d->area);
        QPointF const q(std::clamp(point.x(), 0.0, 1.0), std::clamp(point.y(), 0.0, 1.0));
        QRectF a = d->area;
        double const right = a.x() + a.width();
        double const bottom = a.y() + a.height();
        if (d->dragged & Left) {
            a.setX(q.x());
            a.setWidth(right - q.x());
        } else if (d->dragged & Right) {
            a.setWidth(q.x() - a.x());
        }
        if (d->dragged & Top) {
            a.setY(q.y());
            a.setHeight(bottom - q.y());
        } else if (d->dragged & Bottom) {
            a.setHeight(q.y() - a.y());
        }
        if (modifiers == Qt::ShiftModifier && frameSize.width() > 0 && frameSize.height() > 0)
            a = squared(a, d->dragged, frameSize);
        d->area = a;
    } else if (d->dragged == Inside) {
        QRectF a = d->area.translated(point - d->last);
        if (a.x() < 0)
            a.moveLeft(0);
        else if (a.x() + a.width() > 1)
            a.moveLeft(1 - a.width());
        if (a.y() < 0)
            a.moveTop(0);
        else if (a.y() + a.height() > 1)
            a.moveTop(1 - a.height());
        QPointF const from(snapToBorder(a.x()), snapToBorder(a.y()));
        QPointF const to(snapToBorder(a.x() + a.width()), snapToBorder(a.y() + a.height()));
        d->area = QRectF(from, QSizeF(to.x() - from.x(), to.y() - from.y()));
    }
    d->last = point;
}

core::misc::CursorShape CropArea::cursorShape() const
{
    using core::misc::CursorShape;
    int const handle = d->dragged != None ? d->dragged : handleAt(d->last);
    switch (handle) {
    case Left:
    case Right:
        return CursorShape::SizeHor;
    case Top:
    case Bottom:
        return CursorShape::SizeVer;
    case TopLeft:
    case BottomRight:
        return CursorShape::SizeFDiag;
    case TopRight:
    case BottomLeft:
        return CursorShape::SizeBDiag;
    case Inside:
        return d->dragged == Inside ? CursorShape::ClosedHand : CursorShape::OpenHand;
    default:
        return CursorShape::Arrow;
    }
}

void CropArea::draw(QPainter& painter, QRectF const& frame) const
{
    QRectF const r = core::misc::relativePositionToGlobal(d->area, frame);
    painter.save();
    painter.setPen(QPen(d->frameColor, double(2.0_dpy), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);

    double const left = std::round(r.left() - double(3.0_dpx));
    double const top = std::round(r.top() - double(3.0_dpy));
    double const right = std::round(r.right() + double(3.0_dpx));
    double const bottom = std::round(r.bottom() + double(3.0_dpy));
    QSizeF const across(double(12.0_dpx), double(6.0_dpy));
    QSizeF const upright(double(6.0_dpx), double(12.0_dpy));
    auto const bar = [&](QSizeF const& size, double x, double y) {
        painter.fillRect(QRectF(QPointF(x, y), size), d->frameColor);
    };
    // The corners, each an L of both bars.
    for (double const x : {left, right}) {
        for (double const y : {top, bottom}) {
            double const barX = x == left ? left : right - across.width();
            double const barY = y == top ? top : bottom - across.height();
            bar(across, barX, barY);
            bar(upright, x == left ? left : right - upright.width(), y == top ? top : bottom - upright.height());
        }
    }
    double const middleX = (left + right) / 2;
    double const middleY = (top + bottom) / 2;
    bar(across, middleX - across.width() / 2, top);
    bar(across, middleX - across.width() / 2, bottom - across.height());
    bar(upright, left, middleY - upright.height() / 2);
    bar(upright, right - upright.width(), middleY - upright.height() / 2);
    painter.restore();
}

} // namespace ui::dialogs
