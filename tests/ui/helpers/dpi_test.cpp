/*
 * Converts points to pixels on a screen of 96 logical DPI, where one point is 96/72 = 4/3 pixels,
 * first for single numbers and then for Qt's geometry types. The expected values are literals for
 * that density, so they hold only while the screen reports 96 DPI on both axes. The zoom factor
 * needs real widgets with a native window, and the last test compares the thread running the tests
 * with one started beside it.
 */
#include "tests/support/test_main.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/duration_text.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <thread>

VZ_USE_TEST_MAIN(widgets_application);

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
    // 5 * 96 / 72 is 6.67 and becomes 6; -5 becomes -6, where rounding down would give -7.
    Case const cases[] = {
        {0, 0, 0.0},        {1, 1, 4.0 / 3},     {3, 4, 4.0},    {5, 6, 20.0 / 3},         {16, 21, 64.0 / 3},
        {-1, -1, -4.0 / 3}, {-5, -6, -20.0 / 3}, {72, 96, 96.0}, {1000, 1333, 4000.0 / 3},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(considerDpiX(c.value), c.integer) << c.value;
        EXPECT_EQ(considerDpiY(c.value), c.integer) << c.value;
        // The cast picks the floating overload; a plain int would pick the integer one and return
        // 1 instead of 4/3 for 1.
        EXPECT_DOUBLE_EQ(considerDpiX(double(c.value)), c.floating) << c.value;
        EXPECT_DOUBLE_EQ(considerDpiY(double(c.value)), c.floating) << c.value;
    }
    EXPECT_DOUBLE_EQ(considerDpiX(0.9), 1.2);
    EXPECT_DOUBLE_EQ(considerDpiY(-0.75), -1.0);
}

TEST(ConsiderDpi, SizesTakeEachAxisInIntegersAndTheRatioIsTheScreens)
{
    EXPECT_EQ(ui::helpers::considerDpi(QSize(18, 5)), QSize(24, 6));
    // QSize(-1, -1) is Qt's invalid size. -1.33 is cut to -1, so an invalid size is still invalid
    // after the conversion.
    EXPECT_EQ(ui::helpers::considerDpi(QSize(-1, -1)), QSize(-1, -1));
    // The offscreen screen has no high-density mode.
    EXPECT_DOUBLE_EQ(ui::helpers::devicePixelRatio(), QGuiApplication::primaryScreen()->devicePixelRatio());
    EXPECT_DOUBLE_EQ(ui::helpers::devicePixelRatio(), 1.0);
}

TEST(ConsiderDpi, EveryGeometryTypeTakesEachComponentOnItsOwnAxis)
{
    using ui::helpers::considerDpi;
    // The literals below rest on these two values.
    EXPECT_EQ(ui::helpers::logicalDpiX(), 96);
    EXPECT_EQ(ui::helpers::logicalDpiY(), 96);
    EXPECT_EQ(considerDpiX(9), 12);
    EXPECT_EQ(considerDpiX(10), 13);

    // Each component is truncated on its own: the right edge is x' + w' - 1, not the converted right edge (14).
    QRect const rect = considerDpi(QRect(1, 1, 10, 10));
    EXPECT_EQ(rect, QRect(1, 1, 13, 13));
    EXPECT_EQ(rect.right(), 13);
    EXPECT_EQ(considerDpi(QPoint(10, -3)), QPoint(13, -4));
    // 2 points are 2.67 pixels and become 2, 3 become exactly 4, and 10 become 13.
    EXPECT_EQ(considerDpi(QMargins(1, 2, 3, 10)), QMargins(1, 2, 4, 13));

    EXPECT_EQ(considerDpi(QSizeF(1.5, 3)), QSizeF(2, 4));
    EXPECT_EQ(considerDpi(QPointF(0.75, -6)), QPointF(1, -8));
    EXPECT_EQ(considerDpi(QRectF(3, 6, 0.75, 1.5)), QRectF(4, 8, 1, 2));
    EXPECT_DOUBLE_EQ(considerDpi(3.0, true), 4.0);
    EXPECT_DOUBLE_EQ(considerDpi(3.0, false), 4.0);

    // Pixels back to points undo the floating conversion.
    for (double points : {0.0, 1.0, 5.5, -7.25, 1000.0}) {
        // The integer forms could not make this round trip: 5 points become 6 pixels, which are
        // 4.5 points.
        EXPECT_DOUBLE_EQ(ui::helpers::reverseConsiderDpiX(considerDpiX(points)), points);
        EXPECT_DOUBLE_EQ(ui::helpers::reverseConsiderDpiY(considerDpiY(points)), points);
    }
    EXPECT_FALSE(ui::helpers::useBuiltinQtDpiSupport());
}

TEST(ZoomFactor, IsTheTopLevelWindowsScreenDpiOverSeventyTwo)
{
    EXPECT_DOUBLE_EQ(ui::helpers::zoomFactor(nullptr), 1.0);
    QWidget top;
    QWidget* child = new QWidget(&top);
    QWidget* grandChild = new QWidget(child);
    // No native window yet.
    EXPECT_DOUBLE_EQ(ui::helpers::zoomFactor(grandChild), 1.0);
    // winId() forces the native window into being without showing it; until then windowHandle() is
    // null and there is no screen to ask.
    top.winId();
    EXPECT_DOUBLE_EQ(ui::helpers::zoomFactor(grandChild), top.windowHandle()->screen()->logicalDotsPerInch() / 72.0);
    EXPECT_DOUBLE_EQ(ui::helpers::zoomFactor(grandChild), 96.0 / 72.0);
}

TEST(IsMainThread, OnlyOnTheApplicationsThread)
{
    EXPECT_TRUE(ui::helpers::isMainThread());
    // -1 would remain if the thread never stored its answer, so it cannot pass for a "no". join()
    // makes sure the store is done before the load.
    std::atomic<int> other{-1};
    std::thread([&other] { other = ui::helpers::isMainThread() ? 1 : 0; }).join();
    EXPECT_EQ(other.load(), 0);
}
