/*
 * Abstract entry point through which the preview hands over pointer, button and wheel input
 * without knowing the boxes behind it. The event calls return nothing, so the caller does not
 * learn whether a box took the event; cursor, mode and menu requests come back as signals.
 */
#pragma once

#include "libcore/video/mouse/mode.h"

#include <QFlags>
#include <QObject>
#include <QPointF>
#include <Qt>

namespace core::misc {
enum class CursorShape : int;
}

namespace core::video::mouse {

// Receives the preview's mouse events for the whole box collection and carries the global mouse mode.
class IMouseManager : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void enter() = 0;
    virtual void leave() = 0;
    virtual void move(QPointF const& position, QFlags<Qt::KeyboardModifier> modifiers) = 0;
    virtual void pressLeftButton(QPointF const& position) = 0;
    virtual void releaseLeftButton(QPointF const& position) = 0;
    virtual void pressRightButton(QPointF const& position) = 0;
    virtual void releaseRightButton(QPointF const& position) = 0;
    virtual void mouseWheel(QPointF const& position, int delta, QFlags<Qt::KeyboardModifier> modifiers) = 0;
    virtual Mode mouseMode() const = 0;
    virtual void setMouseMode(Mode const& mode) = 0;

signals:
    void cursorShapeChanged(core::misc::CursorShape const& shape);
    void mouseModeChanged();
    // Carries neither a position nor a layer.
    void showContextMenu();
};

} // namespace core::video::mouse
