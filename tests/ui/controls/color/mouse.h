#pragma once

// Mouse input sent straight to a widget, as the window system would deliver it to the widget under the pointer or
// to the one that grabbed it with a press.

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWidget>

namespace test_support {

inline void sendMouse(QWidget& widget, QEvent::Type type, QPointF const& pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget.mapToGlobal(pos.toPoint()), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

inline void press(QWidget& widget, QPointF const& pos, Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(widget, QEvent::MouseButtonPress, pos, button, button);
}

inline void moveHeld(QWidget& widget, QPointF const& pos, Qt::MouseButtons buttons = Qt::LeftButton)
{
    sendMouse(widget, QEvent::MouseMove, pos, Qt::NoButton, buttons);
}

inline void release(QWidget& widget, QPointF const& pos, Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(widget, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

} // namespace test_support

namespace test_support {

// A left click as a button takes it: the pointer over the widget's centre, pressed and released there.
inline void click(QWidget& widget)
{
    QPointF const centre = QRectF(widget.rect()).center();
    QCursor::setPos(widget.mapToGlobal(centre.toPoint()));
    press(widget, centre);
    release(widget, centre);
}

} // namespace test_support
