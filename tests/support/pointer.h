#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace test_support {

// Controls decide "under the mouse" from the real cursor position, as a person's pointer always is where the click
// happens; QTest's mouse events alone do not move it. These move the platform's cursor first (on the offscreen
// platform that also sends the enter and move events a window system would).
inline void moveCursorTo(QWidget* widget, QPoint position = QPoint())
{
    // The platform sends the enter event only to a window it has exposed.
    if (widget->window()->isVisible())
        static_cast<void>(QTest::qWaitForWindowExposed(widget->window()));
    QPoint const local = position.isNull() ? widget->rect().center() : position;
    QPoint const global = widget->mapToGlobal(local);
    // Qt ignores a move to where the cursor already is, which a widget new at that place would never hear of.
    if (QCursor::pos() == global) {
        QCursor::setPos(global + QPoint(10000, 10000));
        QCoreApplication::processEvents();
    }
    QCursor::setPos(global);
    QCoreApplication::processEvents();
}

inline void moveCursorAway()
{
    QCursor::setPos(QPoint(-1000, -1000));
    QCoreApplication::processEvents();
}

inline void pointerClick(QWidget* widget, Qt::MouseButton button = Qt::LeftButton,
                         Qt::KeyboardModifiers modifiers = Qt::NoModifier, QPoint position = QPoint())
{
    moveCursorTo(widget, position);
    QTest::mouseClick(widget, button, modifiers, position);
}

// A double click as the window system sends it: press, release, double click, release.
inline void pointerDoubleClick(QWidget* widget, QPoint position)
{
    moveCursorTo(widget, position);
    for (QEvent::Type const type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                    QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, position, widget->mapToGlobal(position), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}

inline void pointerClick(QWindow* window, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position)
{
    QCursor::setPos(window->mapToGlobal(position));
    QCoreApplication::processEvents();
    QTest::mouseClick(window, button, modifiers, position);
}

// A move while the left button is held: the window system sends it to the widget that took the press, wherever
// the pointer is. The offscreen platform sends it to the widget under the cursor instead, so it is sent here.
inline void dragTo(QWidget* widget, QPoint position, Qt::MouseButtons buttons = Qt::LeftButton)
{
    QCursor::setPos(widget->mapToGlobal(position));
    QCoreApplication::processEvents();
    QMouseEvent move(QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

} // namespace test_support
