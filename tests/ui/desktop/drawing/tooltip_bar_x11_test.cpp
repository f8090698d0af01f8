#include "tests/support/test_main.h"
#include "tests/ui/desktop/drawing/tooltip_bar_fixture.h"
#include "tests/ui/x_keys.h"

#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(widgets_application);

namespace drawing_test {

namespace {

// A window that counts the presses the X server gives it.
class Beneath : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

} // namespace

// A suite name of its own: each suite belongs to one entry, and this one runs on an X display.
using TooltipBarOnX = TooltipBarTest;

// On an X display without a window manager: the bar lets clicks reach the window beneath and takes no focus.
TEST_F(TooltipBarOnX, ClicksPassThroughAndTheActiveWindowKeepsTheFocus)
{
    QScreen* const screen = QGuiApplication::primaryScreen();
    Beneath beneath;
    beneath.setGeometry(screen->geometry());
    showTopLevel(&beneath);

    QLineEdit typing;
    typing.setGeometry(40, 40, 200, 30);
    showTopLevel(&typing);
    typing.activateWindow();
    ASSERT_TRUE(waitFor([&] { return typing.isActiveWindow(); }));

    bar.setText(QStringLiteral("Clicks go through me"));
    bar.show();
    QWidget* const window = barWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    settle();
    EXPECT_TRUE(typing.isActiveWindow()) << "showing took the focus";
    EXPECT_FALSE(window->isActiveWindow());

    QPoint const centre = window->geometry().center();
    test_support::runXdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
    EXPECT_TRUE(waitFor([&] { return beneath.presses == 1; })) << "the press stayed with the bar";
    EXPECT_FALSE(window->isActiveWindow());
}

} // namespace drawing_test
