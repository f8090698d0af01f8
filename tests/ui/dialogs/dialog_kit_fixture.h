#pragma once

// What the tests of the common dialogs share: the dialog fixture over a main window on the offscreen screen, a
// way to find the dialog a free function shows, and the buttons by their texts.

#include "tests/ui/common/dialog_fixture.h"
#include "tests/ui/legibility.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/svg_icon_widget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>

#include <functional>

namespace dialog_kit {

using namespace dialog_test;

// The visible dialog of that type, wherever its host put it.
template <class Dialog> Dialog* shownDialog()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* const dialog = qobject_cast<Dialog*>(widget))
            if (dialog->isVisible())
                return dialog;
    return nullptr;
}

inline ui::controls::FlatButton* buttonWithText(QWidget& dialog, QString const& text)
{
    for (auto* const button : dialog.findChildren<ui::controls::FlatButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// The cross of the dialogs: the one flat button without a text that closes.
inline ui::controls::FlatButton* textlessButton(QWidget& dialog)
{
    for (auto* const button : dialog.findChildren<ui::controls::FlatButton*>())
        if (button->text().isEmpty())
            return button;
    return nullptr;
}

// The dialog's own icon, not one inside its buttons. The icon widget has no meta-object of its own, so a search by
// type would match every widget.
inline ui::controls::SvgIconWidget* ownIcon(QWidget& dialog)
{
    for (QWidget* const child : dialog.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (auto* const icon = dynamic_cast<ui::controls::SvgIconWidget*>(child))
            return icon;
    return nullptr;
}

// A click as the button reports one; the dialogs react to the signal, not to the mouse.
inline void click(ui::controls::BaseButton* button)
{
    ASSERT_NE(button, nullptr);
    emit button->clicked(Qt::NoModifier);
}

// A key as the user types it: to the widget with the focus, travelling up to its parents while ignored.
inline void press(QWidget* target, Qt::Key key)
{
    QWidget* const focused = QApplication::focusWidget();
    QTest::keyClick(focused && target->isAncestorOf(focused) ? focused : target, key);
}

class DialogKitTest : public DialogTest
{
protected:
    void loadTheme(test_support::StandardThemeCase const& theme)
    {
        application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
        QApplication::processEvents();
    }

    // Shows the dialog modally, runs the action once it is on screen and returns the result the dialog closed
    // with; a dialog still open after the action is rejected, so that the test cannot hang, and reported.
    template <class Dialog>
    int runModal(Dialog& dialog, std::function<void(Dialog&)> const& action, bool* closedByAction = nullptr)
    {
        bool closed = false;
        whileWaiting([&] {
            if (!waitFor([&] { return dialog.isVisible(); })) {
                ADD_FAILURE() << "the dialog was never shown";
                return;
            }
            QApplication::processEvents();
            action(dialog);
            // An answer closes through a queued call or two; a dialog still open after a second stays open.
            QElapsedTimer clock;
            clock.start();
            while (dialog.isVisible() && clock.elapsed() < 1000) {
                QApplication::sendPostedEvents();
                QApplication::processEvents(QEventLoop::AllEvents, 20);
            }
            closed = !dialog.isVisible();
            if (!closed)
                dialog.reject();
        });
        int const result = dialog.showDialog(-1);
        if (closedByAction)
            *closedByAction = closed;
        return result;
    }
};

} // namespace dialog_kit
