#pragma once

// What the panel tests share: themed widgets on the test's clock, mouse events given straight to a control, and a
// click on a button where the pointer is.

#include "tests/support/pointer.h"
#include "tests/ui/themed_widgets.h"

#include <QMouseEvent>
#include <QTest>

namespace drawing_test {

class PanelsTest : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        test_support::moveCursorAway();
    }

    static void send(QWidget* to, QEvent::Type type, QPointF const& point, Qt::MouseButton button,
                     Qt::MouseButtons held)
    {
        QMouseEvent event(type, point, to->mapToGlobal(point.toPoint()), button, held, Qt::NoModifier);
        QApplication::sendEvent(to, &event);
    }
    static void press(QWidget* to, QPointF const& at, Qt::MouseButton button = Qt::LeftButton)
    {
        send(to, QEvent::MouseButtonPress, at, button, button);
    }
    static void drag(QWidget* to, QPointF const& at, Qt::MouseButtons held = Qt::LeftButton)
    {
        send(to, QEvent::MouseMove, at, Qt::NoButton, held);
    }
    static void release(QWidget* to, QPointF const& at, Qt::MouseButton button = Qt::LeftButton)
    {
        send(to, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    }

    // A click as a person gives it: the pointer over the button first, so that it counts as under the mouse.
    static void click(QWidget* button)
    {
        QPoint const centre = button->rect().center();
        test_support::moveCursorTo(button, centre);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, centre);
    }
};

} // namespace drawing_test
