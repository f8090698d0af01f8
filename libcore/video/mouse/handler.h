#pragma once

#include <QFlags>
#include <QPointF>
#include <Qt>

namespace core::misc {
enum class CursorShape : int;
}

namespace core::video::mouse {

// What a box's mouse dispatcher asks of an object the user edits with the mouse on the preview. Positions are in
// the box's relative coordinates (0..1 across the frame).
class Handler
{
public:
    virtual ~Handler() = default;

    // The shape this handler wants while it is hovered or holds the capture.
    virtual misc::CursorShape cursorShape() const = 0;
    // The pointer entered the preview.
    virtual void mouseEnterEvent() {}
    // The pointer left, or a new move is about to be routed.
    virtual void mouseLeaveEvent() {}
    // True when the handler claims the pointer here (it is under it, or busy with a drag).
    virtual bool mouseMoveEvent(QPointF const& point, QFlags<Qt::KeyboardModifier> modifiers) = 0;
    // True when the handler takes the press; it then holds the capture until the release.
    virtual bool mouseLeftButtonPressEvent(QPointF const& point) = 0;
    virtual void mouseLeftButtonReleaseEvent(QPointF const& point) = 0;
    // True when the handler used the wheel turn.
    virtual bool mouseWheel(int delta, QFlags<Qt::KeyboardModifier> modifiers) { return false; }
};

} // namespace core::video::mouse
