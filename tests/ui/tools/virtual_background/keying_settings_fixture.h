#pragma once

// The keying and matting settings widgets shown for real on the offscreen screen with the interface's theme, driven
// by the pointer through their windows as the window system delivers it (presses, moves with the button held and
// releases reach the widget that took the press, ignored ones go on to its parents). At 72 DPI a design point is a
// pixel.

#include "tests/support/pointer.h"
#include "tests/ui/themed_widgets.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/combo_box/combo_box_view.h"
#include "ui/controls/slider.h"
#include "ui/tools/common/slidered_number_field.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>

namespace keying_settings {

class KeyingWidgetsTest : public test_support::ThemedWidgets
{
protected:
    void TearDown() override
    {
        test_support::moveCursorAway();
        ThemedWidgets::TearDown();
    }

    static QWindow* windowOf(QWidget* widget) { return widget->window()->windowHandle(); }
    static QPoint inWindow(QWidget* widget, QPoint pos) { return widget->mapTo(widget->window(), pos); }

    // The pointer moved over the widget's point, with no button held: enter and move events as a person's mouse.
    static void hoverAt(QWidget* widget, QPoint pos)
    {
        test_support::moveCursorTo(widget, pos);
        QTest::mouseMove(windowOf(widget), inWindow(widget, pos));
        QApplication::processEvents();
    }

    static void pressAt(QWidget* widget, QPoint pos)
    {
        hoverAt(widget, pos);
        QTest::mousePress(windowOf(widget), Qt::LeftButton, Qt::NoModifier, inWindow(widget, pos));
        QApplication::processEvents();
    }

    // A move with the left button held, in the coordinates of the widget given (which may lie outside it).
    static void dragTo(QWidget* widget, QPoint pos)
    {
        QTest::mouseMove(windowOf(widget), inWindow(widget, pos));
        QApplication::processEvents();
    }

    static void releaseAt(QWidget* widget, QPoint pos)
    {
        QTest::mouseRelease(windowOf(widget), Qt::LeftButton, Qt::NoModifier, inWindow(widget, pos));
        QApplication::processEvents();
    }

    static void drag(QWidget* widget, QPoint from, QPoint to)
    {
        pressAt(widget, from);
        dragTo(widget, to);
        releaseAt(widget, to);
    }

    void click(QWidget* widget, QPoint pos = QPoint(-1, -1))
    {
        QPoint const at = pos == QPoint(-1, -1) ? widget->rect().center() : pos;
        pressAt(widget, at);
        // A press that closed a popup is handed again to the widget under the pointer, posted.
        QApplication::processEvents();
        releaseAt(widget, at);
        settle();
    }

    // Opens the drop-down list with a click and clicks the row, as a user picks an entry.
    void chooseRow(ui::controls::ComboBox* combo, int row)
    {
        ASSERT_NE(combo, nullptr);
        click(combo);
        ui::controls::ComboBoxView* view = nullptr;
        ASSERT_TRUE(waitFor([&] {
            view = combo->findChild<ui::controls::ComboBoxView*>();
            return view && view->isVisible();
        })) << "the list did not open";
        settle();
        QRect const rowRect = view->visualRect(view->model()->index(row, 0));
        ASSERT_TRUE(rowRect.isValid());
        click(view->viewport(), rowRect.center());
        ASSERT_TRUE(waitFor([&] { return !view->isVisible(); })) << "the list stayed open";
        settle();
    }

    static ui::controls::Slider* sliderOf(ui::tools::SlideredNumberField* field)
    {
        return field->findChild<ui::controls::Slider*>();
    }

    // A click at one end of a field's slider, which takes the value to that end of the range.
    void clickSliderEnd(ui::tools::SlideredNumberField* field, bool right)
    {
        ui::controls::Slider* const slider = sliderOf(field);
        ASSERT_NE(slider, nullptr);
        click(slider, QPoint(right ? slider->width() - 1 : 0, slider->height() / 2));
    }
};

} // namespace keying_settings
