/*
 * Checks on the offscreen platform where the hint bar stands and when it is visible. Each test
 * acts on the fixture's bar, finds its window among the top levels and compares the geometry with
 * what expectPlaced computes from the available area. The test that changes the screen's geometry
 * puts the old one back at its end, because the screen outlives the test.
 */
#include "tests/support/test_main.h"
#include "tests/ui/desktop/drawing/tooltip_bar_fixture.h"

#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(widgets_application);

namespace drawing_test {

// On the offscreen platform, whose screen's geometry the test changes as a window system would.
TEST_F(TooltipBarTest, ItStandsCentredNearTheBottomAndWidensWithItsText)
{
    bar.setText(QStringLiteral("Short"));
    bar.show();
    QWidget* const window = barWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    QScreen* const screen = QGuiApplication::primaryScreen();
    EXPECT_EQ(window->screen(), screen);
    expectPlaced(window->geometry(), screen->availableGeometry());
    // The window flag is for the window system, the attribute for Qt's own delivery of mouse
    // events.
    EXPECT_TRUE(window->windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(window->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));

    int const narrow = window->width();
    bar.setText(QStringLiteral("A much longer hint that needs a wider bar"));
    EXPECT_GT(window->width(), narrow);
    expectPlaced(window->geometry(), screen->availableGeometry());
}

TEST_F(TooltipBarTest, ANewScreenGeometryPlacesTheBarAgain)
{
    QScreen* const screen = QGuiApplication::primaryScreen();
    QRect const before = screen->geometry();
    bar.setText(QStringLiteral("Hint"));
    bar.showOnScreen(screen);
    QWidget* const window = barWindow();
    ASSERT_NE(window, nullptr);

    QRect const smaller(0, 0, 640, 480);
    // The change may wait in Qt's queue, so it is flushed before the geometry is read. At 96 dots
    // per inch dpy(52) is 69, which puts the bar's last row at 479 - 69 - 1 = 409.
    QWindowSystemInterface::handleScreenGeometryChange(screen, smaller, smaller);
    QWindowSystemInterface::flushWindowSystemEvents();
    ASSERT_EQ(screen->availableGeometry(), smaller);
    expectPlaced(window->geometry(), smaller);

    QWindowSystemInterface::handleScreenGeometryChange(screen, before, before);
    QWindowSystemInterface::flushWindowSystemEvents();
    expectPlaced(window->geometry(), before);
}

TEST_F(TooltipBarTest, AHiddenBarShowsAgainOnItsScreenAndNoScreenShowsNothing)
{
    bar.showOnScreen(nullptr);
    // The window may be absent or merely hidden; both count as showing nothing.
    EXPECT_TRUE(barWindow() == nullptr || !barWindow()->isVisible());

    QScreen* const screen = QGuiApplication::primaryScreen();
    bar.showOnScreen(screen);
    ASSERT_TRUE(barWindow()->isVisible());
    bar.hide();
    EXPECT_FALSE(barWindow()->isVisible());
    bar.showOnScreen(screen);
    EXPECT_TRUE(barWindow()->isVisible()) << "the same screen again";
    expectPlaced(barWindow()->geometry(), screen->availableGeometry());
}

} // namespace drawing_test
