/*
 * Drives a Drawer inside a real QApplication and checks its windows, change signals, cursors and
 * painted strokes. The tests find the windows in the application's list of top-level widgets, send
 * mouse events straight to them and read the result from the widget's own rendering. Delivery is
 * synchronous, so a stroke can be checked as soon as the drag returns. A tool has to be chosen
 * before a drag paints anything.
 */
#include "libcore/media/desktop/drawer.h"

#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

VZ_TEST_MAIN(drawer_application)
{
    // Widgets, pixmaps and cursors need the application object, so it is made before the first
    // test and lives until the last one has ended.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using core::media::desktop::Drawer;
using core::media::desktop::DrawerTool;

// Picks windows by their translucent background. The search covers the whole application, so a
// second live Drawer would add its windows to the result; each test therefore keeps just one, as a
// local.
QWidgetList drawingWindows()
{
    QWidgetList result;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isWindow() && widget->testAttribute(Qt::WA_TranslucentBackground))
            result.append(widget);
    }
    return result;
}

// What the window paints, over transparency: the server shows it opaque without a compositor, so the test reads
// the widget's own rendering.
QImage painted(QWidget* window)
{
    // ARGB32 does not premultiply the colour by alpha, so pixels can be compared directly with
    // qRgb values, whose alpha is 255.
    return window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Mouse events straight to the window, as the window system would deliver them while the button is held.
void mouse(QWidget* window, QEvent::Type type, QPoint const& pos, Qt::MouseButton button, Qt::MouseButtons held,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Sending the event directly also reaches a window that is transparent for input, so the
    // handlers can be tested with the tool off.
    QMouseEvent event(type, pos, window->mapToGlobal(pos), button, held, modifiers);
    QApplication::sendEvent(window, &event);
}

void drag(QWidget* window, QPoint const& from, QPoint const& to, Qt::MouseButton button = Qt::LeftButton)
{
    // The button argument names what changed and the held set what is down afterwards. A move
    // therefore has no button of its own, and the release leaves nothing held.
    mouse(window, QEvent::MouseButtonPress, from, button, button);
    mouse(window, QEvent::MouseMove, to, Qt::NoButton, button);
    mouse(window, QEvent::MouseButtonRelease, to, button, Qt::NoButton);
}

class DrawerTest : public testing::Test
{
protected:
    // The window flags and geometry are checked as X11 gives them; on another platform the failure
    // here skips the test body.
    void SetUp() override { ASSERT_EQ(QGuiApplication::platformName(), "xcb"); }
};

TEST_F(DrawerTest, OneTransparentWindowPerScreen)
{
    Drawer drawer;
    EXPECT_EQ(drawer.tool(), DrawerTool::None);
    EXPECT_EQ(drawer.penColor(), QColor(235, 135, 134));
    EXPECT_EQ(drawer.toolWeight(), 19.0);

    QWidgetList const windows = drawingWindows();
    ASSERT_EQ(windows.size(), QGuiApplication::screens().size());
    QWidget* window = windows.first();
    EXPECT_EQ(window->geometry(), QGuiApplication::screens().first()->geometry());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    // With no tool chosen, clicks pass through to whatever lies below.
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowTransparentForInput));

    // Nothing is drawn with the tool off, whichever button.
    drag(window, QPoint(50, 50), QPoint(60, 50));
    EXPECT_EQ(qAlpha(painted(window).pixel(50, 50)), 0);
}

TEST_F(DrawerTest, SettersSignalOnlyChangesAndSwitchInput)
{
    Drawer drawer;
    QSignalSpy tool(&drawer, &Drawer::toolChanged);
    QSignalSpy colour(&drawer, &Drawer::penColorChanged);
    QSignalSpy weight(&drawer, &Drawer::toolWeightChanged);

    // These are the defaults that the first test checks. Setting them again must stay silent, so a
    // changed default has to be changed here too.
    drawer.setTool(DrawerTool::None);
    drawer.setPenColor(QColor(235, 135, 134));
    drawer.setToolWeight(19.0);
    EXPECT_EQ(tool.count() + colour.count() + weight.count(), 0);

    drawer.setTool(DrawerTool::Pen);
    EXPECT_EQ(tool.count(), 1);
    QWidget* window = drawingWindows().first();
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(window->isVisible()) << "shown again after the flag change";

    drawer.setPenColor(QColor(10, 20, 30));
    drawer.setToolWeight(5);
    EXPECT_EQ(colour.count(), 1);
    EXPECT_EQ(weight.count(), 1);
    EXPECT_EQ(drawer.penColor(), QColor(10, 20, 30));
    EXPECT_EQ(drawer.toolWeight(), 5.0);

    drawer.setTool(DrawerTool::None);
    // The pointer fetched before the switch is used again, so the Drawer must keep its window when
    // the tool changes and not build a new one.
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(tool.count(), 2);
}

TEST_F(DrawerTest, PenCursorFollowsTheWeightAndTheEraserKeepsIt)
{
    Drawer drawer;
    drawer.setTool(DrawerTool::Pen);
    QWidget* window = drawingWindows().first();

    // A weight of 9.5 still shows the brush picture, while 20.5 below shows a drawn ring.
    drawer.setToolWeight(9.5);
    QCursor cursor = window->cursor();
    EXPECT_EQ(cursor.hotSpot(), QPoint(10, 10));
    EXPECT_EQ(cursor.pixmap().toImage(), QPixmap(":/images/common/cursor/brush.png").toImage());

    drawer.setToolWeight(20.5);
    cursor = window->cursor();
    // The weight of 20.5 gives a pixmap of 21 pixels, not 20, and the hot spot is its middle: 21 /
    // 2 = 10 in whole numbers.
    EXPECT_EQ(cursor.pixmap().size(), QSize(21, 21));
    EXPECT_EQ(cursor.hotSpot(), QPoint(10, 10));
    QImage const ring = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    // Black on the outer edge, white inside it, transparent in the middle.
    EXPECT_EQ(qAlpha(ring.pixel(10, 10)), 0);
    // The ring is checked with bounds and not exact values, which leaves room for smoothed edges.
    // Pixel 10, 0 is on the top edge and 10, 1 is one step inside.
    EXPECT_GT(qAlpha(ring.pixel(10, 0)), 100);
    EXPECT_LT(qRed(ring.pixel(10, 0)), 100);
    EXPECT_GT(qRed(ring.pixel(10, 1)), 150);

    drawer.setTool(DrawerTool::Eraser);
    EXPECT_EQ(window->cursor().pixmap().toImage(), cursor.pixmap().toImage());
    drawer.setTool(DrawerTool::None);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(DrawerTest, LeftButtonStrokesTheEraserWipesAndClearEmpties)
{
    Drawer drawer;
    drawer.setTool(DrawerTool::Pen);
    drawer.setPenColor(QColor(0, 200, 0));
    drawer.setToolWeight(10);
    QWidget* window = drawingWindows().first();

    drag(window, QPoint(100, 100), QPoint(200, 100));
    QImage image = painted(window);
    // The stroke runs along y = 100 with a weight of 10, so 150, 100 is on its centre line, while
    // y = 130 is well clear of it.
    EXPECT_EQ(image.pixel(150, 100), qRgb(0, 200, 0));
    EXPECT_EQ(qAlpha(image.pixel(150, 130)), 0);

    // A right-button press starts nothing.
    drag(window, QPoint(100, 300), QPoint(200, 300), Qt::RightButton);
    EXPECT_EQ(qAlpha(painted(window).pixel(150, 300)), 0);

    // A right-button drag during a left-button stroke keeps adding points to it.
    mouse(window, QEvent::MouseButtonPress, QPoint(100, 400), Qt::LeftButton, Qt::LeftButton);
    mouse(window, QEvent::MouseButtonPress, QPoint(100, 400), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    mouse(window, QEvent::MouseMove, QPoint(200, 400), Qt::NoButton, Qt::LeftButton | Qt::RightButton);
    mouse(window, QEvent::MouseButtonRelease, QPoint(200, 400), Qt::RightButton, Qt::LeftButton);
    mouse(window, QEvent::MouseButtonRelease, QPoint(200, 400), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(painted(window).pixel(150, 400), qRgb(0, 200, 0));

    drawer.setTool(DrawerTool::Eraser);
    drag(window, QPoint(140, 100), QPoint(160, 100));
    image = painted(window);
    // Erased means transparent again, not painted over. The pixel at x = 110 lies 30 pixels from
    // where the eraser started and must keep its colour.
    EXPECT_EQ(qAlpha(image.pixel(150, 100)), 0);
    EXPECT_EQ(image.pixel(110, 100), qRgb(0, 200, 0));

    // The pixel checked next was still green a moment ago, so its being empty now is the work of
    // clear.
    drawer.clear();
    EXPECT_EQ(qAlpha(painted(window).pixel(110, 100)), 0);
}

} // namespace
