/*
 * Finds which edge, corner or inside of a rectangle lies under a point, picks the matching cursor
 * and outlines the rectangle, working from its arguments alone and keeping no state.
 */
#include "libcore/video/mouse/portion.h"

#include "libcore/misc/cursor.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPen>

namespace core::video::mouse {

Portion portionAtPoint(QRectF rect, QPointF const& point)
{
    QRectF const outer = rect.adjusted(-0.015, -0.015, 0.015, 0.015);
    if (!outer.contains(point))
        return Portion::Outside;
    QRectF const inner = rect.adjusted(0.005, 0.005, -0.005, -0.005);
    if (inner.contains(point))
        return Portion::Inside;
    // The two axes are tested apart and added up. For a rectangle from 0.2 to 0.6 both ways, the
    // point (0.19, 0.61) is left of 0.205, giving 1, and below 0.595, giving 8; the sum 9 is
    // BottomLeft.
    int portion = 0;
    if (point.x() < inner.left())
        portion += static_cast<int>(Portion::Left);
    if (point.x() > inner.right())
        portion += static_cast<int>(Portion::Right);
    if (point.y() < inner.top())
        portion += static_cast<int>(Portion::Top);
    if (point.y() > inner.bottom())
        portion += static_cast<int>(Portion::Bottom);
    return static_cast<Portion>(portion);
}

misc::CursorShape cursorShapeAtPortion(Portion portion)
{
    switch (portion) {
    case Portion::Left:
    case Portion::Right:
        return misc::CursorShape::SizeHor;
    case Portion::Top:
    case Portion::Bottom:
        return misc::CursorShape::SizeVer;
    case Portion::TopLeft:
    case Portion::BottomRight:
        return misc::CursorShape::SizeFDiag;
    case Portion::TopRight:
    case Portion::BottomLeft:
        return misc::CursorShape::SizeBDiag;
    default:
        return misc::CursorShape::Arrow;
    }
}

void drawTransformableRect(QPainter* painter, QRectF const& rect)
{
    if (!painter)
        return;
    // drawRects() fills with the painter's current brush, so that is cleared first.
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QColor(255, 255, 255, 64), 1));
    painter->drawRects(&rect, 1);
}

} // namespace core::video::mouse
