#include "tests/support/test_main.h"
#include "tests/ui/main/window/window_fixture.h"
#include "ui/main/window_header.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

VZ_USE_TEST_MAIN(interface_application);

namespace window_test {

// The buttons of the header's left group (logo, help, account, information panel) that take the focus from the
// keyboard, left to right.
QList<QWidget*> focusableHeaderButtons(ui::main::WindowHeader* header)
{
    QList<QWidget*> buttons;
    for (QWidget* const candidate : header->findChildren<QWidget*>())
        if (candidate->isVisible() && (candidate->focusPolicy() & Qt::TabFocus) &&
            candidate->mapTo(header, QPoint(0, 0)).x() < header->width() / 2)
            buttons.append(candidate);
    std::sort(buttons.begin(), buttons.end(), [header](QWidget* a, QWidget* b) {
        return a->mapTo(header, QPoint(0, 0)).x() < b->mapTo(header, QPoint(0, 0)).x();
    });
    return buttons;
}

class MainWindowKeysTest : public WindowTest
{
};

// Tab walks the header row left to right and then goes on into the pages; Shift+Tab comes back to the row's last
// button.
TEST_F(MainWindowKeysTest, TabWalksTheHeaderLeftToRightThenIntoThePages)
{
    build();
    showAndSettle();
    window->bringToFront();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&widget()));
    auto* const header = child<ui::main::WindowHeader>();
    ASSERT_NE(header, nullptr);
    QList<QWidget*> const buttons = focusableHeaderButtons(header);
    ASSERT_GE(buttons.size(), 3) << "the logo, the account button and the information panel's at least";

    buttons.first()->setFocus(Qt::OtherFocusReason);
    for (int i = 1; i < buttons.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), buttons[i]) << "button " << i;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* const after = QApplication::focusWidget();
    ASSERT_NE(after, nullptr);
    EXPECT_FALSE(header->isAncestorOf(after)) << "on into the pages";
    EXPECT_TRUE(window->widget()->isAncestorOf(after));
    QTest::keyClick(after, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), buttons.last());
}

class MainWindowQuitTest : public WindowTest
{
};

// Ctrl+Q typed on the keyboard ends the application's event loop through the application object, with no question
// asked; the window is taken down afterwards by its owner, in order. (Alone in its program run: a quit ends every
// event loop that starts after it in the same process.)
TEST_F(MainWindowQuitTest, CtrlQOnTheKeyboardQuitsTheEventLoop)
{
    build();
    showAndSettle();
    window->bringToFront();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&widget()));
    QEventLoop loop;
    int pressed = -1;
    QTimer::singleShot(0, &loop, [&] {
        pressed = QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+q")});
    });
    QTimer::singleShot(15000, &loop, [&] { loop.exit(7); });
    int const code = loop.exec();
    EXPECT_EQ(pressed, 0) << "xdotool ran";
    EXPECT_EQ(code, 0) << "7: the key did not quit";
    EXPECT_TRUE(window->isVisible()) << "quitting hides nothing itself";
}

} // namespace window_test
