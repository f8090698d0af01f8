/*
 * Routes one box's pointer events to its handlers and derives the cursor from the handler that
 * holds the capture or last claimed a move. Free moves, presses and wheel turns go down the list
 * until a handler accepts; while a capture is held, moves and wheel turns go to that handler
 * alone. Press and release first pass their position through move(), so that the handlers know the
 * pointer is there before the button event.
 */
#include "libcore/video/mouse/mouse.h"

#include "libcore/misc/cursor.h"
#include "libcore/video/mouse/handler.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace core::video::mouse {

struct Mouse::Impl
{
    QPointF position;
    // Kept apart from captured, which unregisterHandler may clear in mid-drag; isCaptured reports
    // this flag.
    bool pressed = false;
    misc::CursorShape shape = misc::CursorShape::Arrow;
    Handler* captured = nullptr;
    Handler* hovered = nullptr;
    std::vector<std::pair<Handler*, int>> handlers;
};

Mouse::Mouse() : d(std::make_unique<Impl>()) {}

Mouse::~Mouse() = default;

void Mouse::registerHandler(Handler* handler, int priority)
{
    if (!handler)
        return;
    // With priorities 5, 3, 1 a new 3 lands before the old 3, giving 5, new 3, old 3, 1.
    auto const place = std::find_if(d->handlers.begin(), d->handlers.end(),
                                    [priority](auto const& entry) { return entry.second <= priority; });
    d->handlers.insert(place, {handler, priority});
    // The answer is not used, so registering does not by itself make the handler hovered.
    handler->mouseMoveEvent(d->position, Qt::NoModifier);
    updateCursorShape();
}

void Mouse::unregisterHandler(Handler* handler)
{
    auto const found = std::find_if(d->handlers.begin(), d->handlers.end(),
                                    [handler](auto const& entry) { return entry.first == handler; });
    if (found == d->handlers.end())
        return;
    d->handlers.erase(found);
    // The press flag stays until the release, so that the rest of a drag is not taken for a new gesture.
    if (d->captured == handler)
        d->captured = nullptr;
    if (d->hovered == handler)
        d->hovered = nullptr;
    updateCursorShape();
}

misc::CursorShape Mouse::cursorShape() const
{
    return d->shape;
}

void Mouse::enter()
{
    // A copy: a handler may unregister itself, or another one, from inside its event.
    auto const handlers = d->handlers;
    for (auto const& entry : handlers)
        entry.first->mouseEnterEvent();
}

void Mouse::leave()
{
    auto const handlers = d->handlers;
    for (auto const& entry : handlers)
        entry.first->mouseLeaveEvent();
    // Back to (0, 0), so that after leave() a move to the former position, say (0.4, 0.6), is not
    // dropped by move() as a repeat.
    d->position = QPointF();
}

bool Mouse::move(QPointF const& position, QFlags<Qt::KeyboardModifier> modifiers)
{
    if (position == d->position)
        return false;
    d->position = position;
    if (d->captured)
        return d->captured->mouseMoveEvent(position, modifiers);
    auto const handlers = d->handlers;
    bool claimed = false;
    for (auto const& entry : handlers) {
        if (entry.first->mouseMoveEvent(position, modifiers)) {
            d->hovered = entry.first;
            claimed = true;
            break;
        }
    }
    updateCursorShape();
    return claimed;
}

QPointF Mouse::position() const
{
    return d->position;
}

bool Mouse::pressLeftButton(QPointF const& position)
{
    move(position, Qt::NoModifier);
    auto const handlers = d->handlers;
    d->captured = nullptr;
    for (auto const& entry : handlers) {
        if (entry.first->mouseLeftButtonPressEvent(position)) {
            d->captured = entry.first;
            break;
        }
    }
    d->pressed = d->captured != nullptr;
    updateCursorShape();
    return d->pressed;
}

bool Mouse::releaseLeftButton(QPointF const& position)
{
    move(position, Qt::NoModifier);
    // Read after move(), in which the handler may unregister and so clear the capture. After the
    // event the local pointer is only compared with null, so the handler may also go during its
    // release.
    Handler* const captured = d->captured;
    if (captured)
        captured->mouseLeftButtonReleaseEvent(position);
    d->pressed = false;
    d->captured = nullptr;
    updateCursorShape();
    return captured != nullptr;
}

bool Mouse::isLeftButtonPressed() const
{
    return d->pressed;
}

bool Mouse::mouseWheel(int delta, QFlags<Qt::KeyboardModifier> modifiers)
{
    // The capture holder alone decides: when it refuses the turn, no other handler is asked.
    if (d->captured)
        return d->captured->mouseWheel(delta, modifiers);
    auto const handlers = d->handlers;
    for (auto const& entry : handlers) {
        if (entry.first->mouseWheel(delta, modifiers))
            return true;
    }
    return false;
}

bool Mouse::isCaptured()
{
    return d->pressed;
}

void Mouse::updateCursorShape()
{
    misc::CursorShape shape = misc::CursorShape::Arrow;
    if (d->captured)
        shape = d->captured->cursorShape();
    else if (d->hovered)
        shape = d->hovered->cursorShape();
    if (shape == d->shape)
        return;
    // Stored before the signal, so that a slot calling cursorShape() gets the new shape.
    d->shape = shape;
    emit cursorShapeChanged(shape);
}

} // namespace core::video::mouse

#include "moc_i_mouse.cpp"
#include "moc_i_mouse_manager.cpp"
#include "moc_mouse.cpp"
