#pragma once

#include "libcore/video/mouse/handler.h"
#include "libcore/video/mouse/portion.h"
#include "libcore/video/titles/records.h"

#include <QObject>
#include <QPointF>
#include <QReadWriteLock>
#include <QRectF>

#include <atomic>
#include <memory>

namespace core::video::lower_third {

class IMovementResizingModel;

// The box's mouse handler for the title on air: drags it on the preview and resizes it by its edges and corners,
// keeping its aspect ratio, its width at least minimumWidth and the whole title inside the frame. Positions and
// rectangles are fractions of the frame, y pointing down. The grip band is gripBand wide inside the title's border
// (the title's own band: nothing outside the title is its), and a corner takes precedence over its edges.
//
// Threads: setLowerThirdViewRect comes from the video thread (the model's drawing); the mouse events, cursorShape,
// clear and setSelect from the user-interface thread. The lock guards the view rectangle and the hover state, and
// is never held while the model is called (the model takes its own locks in there); it is taken through the misc
// lockers, which tell ThreadSanitizer what it orders. The hover state and the selection are also atomics, so that
// the readers without the lock see whole values. The operation, the button and the grab offset are the
// user-interface thread's alone.
class MovementResizingHandler : public QObject, public video::mouse::Handler
{
public:
    explicit MovementResizingHandler(std::shared_ptr<IMovementResizingModel> model);
    ~MovementResizingHandler() override;

    // The running operation's cursor while the button is down, else the hovered part's.
    misc::CursorShape cursorShape() const override;
    // Forgets the hover; a drag goes on while the button is down (the mouse manager sends a leave before every move).
    void mouseLeaveEvent() override;
    // Runs the operation, or hovers; true over the title and during an operation. Keyboard modifiers make no
    // difference.
    bool mouseMoveEvent(QPointF const& point, QFlags<Qt::KeyboardModifier> modifiers) override;
    bool mouseLeftButtonPressEvent(QPointF const& point) override;
    void mouseLeftButtonReleaseEvent(QPointF const& point) override;

    // The title on air as drawn in the last frame: (x, bottom - height, width, height).
    void setLowerThirdViewRect(QRectF const& rect);
    // Forgets the rectangle and the hover state; an operation in progress (and its grab offset) survives while the
    // button is down, and goes on once a frame has been drawn again.
    void clear();
    bool isFocused() const;
    bool isHovered() const;
    void setSelect(bool selected);
    bool isSelected() const;

    static constexpr double gripBand = 0.008;
    static constexpr double minimumWidth = 0.2;

private:
    using Portion = video::mouse::Portion;

    void recalculateHoveredState(QPointF const& point);
    bool hasViewRect() const;
    // The title's new rectangle for the running operation with the pointer at point; rect is the title now.
    RectPosition resized(RectPosition const& rect, QPointF const& point) const;

    std::shared_ptr<IMovementResizingModel> m_model;
    mutable QReadWriteLock m_lock;
    QRectF m_viewRect;
    QPointF m_grabOffset;
    std::atomic<Portion> m_hovered{Portion::Outside};
    Portion m_operation = Portion::Outside;
    bool m_buttonDown = false;
    std::atomic<bool> m_selected{false};
};

} // namespace core::video::lower_third
