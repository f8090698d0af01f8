#pragma once

#include <QPointF>
#include <QRectF>

class QPainter;

namespace core::misc {
enum class CursorShape : int;
}

namespace core::video::mouse {

// The part of a movable rectangle under the pointer. Edges are bits, a corner is the sum of its two edges.
enum class Portion : int
{
    Outside = 0,
    Left = 1,
    Top = 2,
    TopLeft = 3,
    Right = 4,
    TopRight = 6,
    Bottom = 8,
    BottomLeft = 9,
    BottomRight = 12,
    Inside = 16,
};

// The part of rect under point, both in the same (normalised) coordinates. The grip band runs from 0.015 outside
// the rectangle to 0.005 inside it, so that a thin or small rectangle can still be grabbed by its edges.
Portion portionAtPoint(QRectF rect, QPointF const& point);

// The resize cursor that goes with an edge or a corner; the arrow for the inside, nothing, or any other value.
misc::CursorShape cursorShapeAtPortion(Portion portion);

// Outlines a movable rectangle (in the painter's pixels) with a faint one-pixel white line and no fill. Leaves that
// pen and brush on the painter.
void drawTransformableRect(QPainter* painter, QRectF const& rect);

} // namespace core::video::mouse
