#pragma once

// The transition widgets and dialog shown for real over a main window on the offscreen screen, driven through the
// pointer and the keyboard as a user drives them.

#include "tests/support/pointer.h"
#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/combo_box/combo_box_view.h"
#include "ui/controls/iconed_button.h"

#include <QApplication>
#include <QTest>

namespace trans_test {

using namespace dialog_kit;

class TransTest : public DialogKitTest
{
protected:
    void TearDown() override
    {
        test_support::moveCursorAway();
        DialogKitTest::TearDown();
    }

    void settle()
    {
        QApplication::processEvents();
        advance(400);
        QApplication::processEvents();
    }

    // A left press and release at the point of the widget, through its window, with the cursor there first.
    void click(QWidget* widget, QPoint pos)
    {
        test_support::moveCursorTo(widget, pos);
        QWidget* const top = widget->window();
        QPoint const inWindow = widget->mapTo(top, pos);
        QTest::mousePress(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow);
        QApplication::processEvents();
        QApplication::processEvents();
        QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow);
        settle();
    }

    // A button's click, at its middle, straight to the button with the cursor over it.
    void click(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        test_support::pointerClick(widget);
        settle();
    }

    // Opens the list with a click on its field and clicks the row (the lists here pin nothing, so the open list
    // shows the rows in their order).
    void chooseRow(ui::controls::ComboBox* combo, int row)
    {
        ASSERT_NE(combo, nullptr);
        click(combo, QPoint(combo->width() / 3, combo->height() / 2));
        ASSERT_TRUE(combo->isPopupVisible());
        auto* const view = combo->findChild<ui::controls::ComboBoxView*>();
        ASSERT_NE(view, nullptr);
        QModelIndex const index = view->model()->index(row, 0);
        view->scrollTo(index);
        QApplication::processEvents();
        click(view->viewport(), view->visualRect(index).center());
    }

    static ui::controls::ComboBox* combo(QWidget* owner) { return owner->findChild<ui::controls::ComboBox*>(); }

    static QStringList rows(ui::controls::ComboBox* combo)
    {
        QStringList texts;
        for (int row = 0; row < combo->count(); ++row)
            texts << combo->itemText(row);
        return texts;
    }

    // The selector's left and right arrows, in that order.
    static std::pair<ui::controls::IconedButton*, ui::controls::IconedButton*> arrows(QWidget* selector)
    {
        auto const buttons = selector->findChildren<ui::controls::IconedButton*>();
        if (buttons.size() != 2)
            return {nullptr, nullptr};
        return buttons[0]->x() < buttons[1]->x() ? std::make_pair(buttons[0], buttons[1])
                                                 : std::make_pair(buttons[1], buttons[0]);
    }
};

} // namespace trans_test
