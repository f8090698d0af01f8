#pragma once

// What a user does to a widget, as the widget tests do it: typing into a field that first takes the focus, and a
// click at a widget's centre with the pointer moved there first (so that hover states are as the user sees them).

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace test_support {

inline void typeAsUser(QWidget* field, QString const& text)
{
    ASSERT_NE(field, nullptr);
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(field, text);
    QApplication::processEvents();
}

inline void clickAsUser(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    QPoint const centre = widget->rect().center();
    QCursor::setPos(widget->mapToGlobal(centre));
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, centre);
    QApplication::processEvents();
}

} // namespace test_support
