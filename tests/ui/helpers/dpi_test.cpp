#include "tests/support/test_main.h"
#include "ui/helpers/dpi.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSize>

VZ_USE_TEST_MAIN(gui_application);

using ui::helpers::considerDpiX;
using ui::helpers::considerDpiY;

// At 96 DPI: the integer forms multiply, then divide with truncation toward zero; the floating forms keep it all.
TEST(ConsiderDpi, IntegerAndFloatingFormsAt96)
{
    struct Case
    {
        int value;
        int integer;
        double floating;
    };
    Case const cases[] = {
        {0, 0, 0.0},        {1, 1, 4.0 / 3},     {3, 4, 4.0},    {5, 6, 20.0 / 3},         {16, 21, 64.0 / 3},
        {-1, -1, -4.0 / 3}, {-5, -6, -20.0 / 3}, {72, 96, 96.0}, {1000, 1333, 4000.0 / 3},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(considerDpiX(c.value), c.integer) << c.value;
        EXPECT_EQ(considerDpiY(c.value), c.integer) << c.value;
        EXPECT_DOUBLE_EQ(considerDpiX(double(c.value)), c.floating) << c.value;
        EXPECT_DOUBLE_EQ(considerDpiY(double(c.value)), c.floating) << c.value;
    }
    EXPECT_DOUBLE_EQ(considerDpiX(0.9), 1.2);
    EXPECT_DOUBLE_EQ(considerDpiY(-0.75), -1.0);
}

TEST(ConsiderDpi, SizesTakeEachAxisInIntegersAndTheRatioIsTheScreens)
{
    EXPECT_EQ(ui::helpers::considerDpi(QSize(18, 5)), QSize(24, 6));
    EXPECT_EQ(ui::helpers::considerDpi(QSize(-1, -1)), QSize(-1, -1));
    // The offscreen screen has no high-density mode.
    EXPECT_DOUBLE_EQ(ui::helpers::devicePixelRatio(), QGuiApplication::primaryScreen()->devicePixelRatio());
    EXPECT_DOUBLE_EQ(ui::helpers::devicePixelRatio(), 1.0);
}
