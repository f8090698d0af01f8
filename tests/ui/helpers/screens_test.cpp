#include "tests/support/test_main.h"
#include "ui/helpers/screens.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using namespace ui::helpers;

// The offscreen platform has one screen of 800 x 600 at the origin, all of it available; at 72 DPI the margin of
// 16 points is 16 pixels.
class ScreensTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::screens().size(), 1);
        screen = QGuiApplication::primaryScreen()->geometry();
        ASSERT_EQ(screen, QRect(0, 0, 800, 600));
    }
    QRect screen;
};

TEST_F(ScreensTest, TheScreenUnderARectangleAPointOrAWidget)
{
    EXPECT_EQ(screenRectUnderRect(QRect(790, 590, 50, 50)), screen);
    EXPECT_EQ(screenRectUnderRect(QRect(900, 700, 50, 50)), QRect());
    EXPECT_TRUE(screenRectUnderRect(QRect(-100, -100, 50, 50)).isNull());
    EXPECT_EQ(screenRectUnderPoint(QPoint(799, 599)), screen);
    EXPECT_EQ(screenRectUnderPoint(QPoint(0, 0)), screen);
    EXPECT_TRUE(screenRectUnderPoint(QPoint(800, 300)).isNull());
    EXPECT_EQ(screenAvailableRectUnderRect(QRect(10, 10, 5, 5)), QGuiApplication::primaryScreen()->availableGeometry());
    EXPECT_TRUE(screenAvailableRectUnderRect(QRect(1000, 10, 5, 5)).isNull());
    EXPECT_TRUE(screenRectUnderWidget(nullptr).isNull());

    QWidget window;
    window.setGeometry(100, 100, 50, 50);
    EXPECT_EQ(screenRectUnderWidget(&window), screen);
    window.move(2000, 2000);
    EXPECT_TRUE(screenRectUnderWidget(&window).isNull());
}

TEST_F(ScreensTest, AWindowIsPulledBackInsideTheMarginsOnTheAxesGiven)
{
    auto const both = Qt::Horizontal | Qt::Vertical;
    struct Case
    {
        QRect window;
        QFlags<Qt::Orientation> axes;
        QPoint expected;
    } const cases[] = {
        {{-50, 20, 200, 100}, Qt::Horizontal, {16, 20}},
        {{700, 20, 200, 100}, Qt::Horizontal, {584, 20}},
        // Only the vertical axis: x stays, even outside the margins.
        {{-50, 550, 200, 100}, Qt::Vertical, {-50, 484}},
        {{100, 5, 200, 100}, Qt::Vertical, {100, 16}},
        {{-50, 550, 200, 100}, both, {16, 484}},
        // Wider than the area: the right edge at the right margin; taller: the top edge at the top margin.
        {{0, 100, 900, 100}, Qt::Horizontal, {-116, 100}},
        {{100, 0, 200, 700}, Qt::Vertical, {100, 16}},
        // Inside the margins: left where it is.
        {{16, 16, 200, 100}, both, {16, 16}},
        // On no screen there is no area to pull it into.
        {{5000, 5000, 200, 100}, both, {5000, 5000}},
    };
    for (Case const& c : cases) {
        QWidget window;
        window.setGeometry(c.window);
        boundWindowToScreen(&window, c.axes);
        EXPECT_EQ(window.pos(), c.expected) << c.window.x() << "," << c.window.y();
    }
    boundWindowToScreen(nullptr, both);
}

} // namespace
