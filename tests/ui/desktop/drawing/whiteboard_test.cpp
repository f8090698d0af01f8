/*
 * Shows the whiteboard's window and checks its placement, visual state, white ground and undo
 * keys. The fixture joins the board to a painter model, tool settings and whiteboard settings,
 * which the tests then change or read directly. Pixels are read from a rendering of the canvas
 * alone, and settle lets pending events run before results are read. The visual state reads 0
 * while the window is shown, 1 while it is minimized and 2 while it is hidden.
 */
#include "tests/support/test_main.h"
#include "tests/ui/desktop/drawing/drawing_fixture.h"
#include "ui/desktop/drawing/canvas.h"
#include "ui/desktop/drawing/painter.h"
#include "ui/desktop/drawing/tool_settings.h"
#include "ui/desktop/drawing/whiteboard.h"
#include "ui/desktop/drawing/whiteboard_settings.h"

#include <QApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(widgets_application);

namespace drawing_test {

using ui::desktop::drawing::Canvas;
using ui::desktop::drawing::Painter;
using ui::desktop::drawing::Tool;
using ui::desktop::drawing::ToolSettings;
using ui::desktop::drawing::Whiteboard;

// The whiteboard on an X display of 1280 by 1024 without a window manager, so the available area is the screen.
class WhiteboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        board.setPainter(&model);
        board.setToolSettings(&tools);
    }

    static void settle()
    {
        // The second round handles events that the handlers of the first may have posted.
        QApplication::processEvents();
        QApplication::processEvents();
    }

    Canvas* canvas() const { return board.window()->findChild<Canvas*>(); }

    QImage canvasAlone()
    {
        // The image starts transparent and the empty render flags leave out the window background
        // and child widgets, so the alpha read later is what the canvas itself painted.
        QImage image(canvas()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        canvas()->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image.convertToFormat(QImage::Format_ARGB32);
    }

    // The board is given the addresses of these three, so they are declared before it and
    // destroyed after it.
    ui::desktop::drawing::whiteboard::Settings settings;
    ToolSettings tools;
    Painter model;
    Whiteboard board{&settings};
};

TEST_F(WhiteboardTest, OpensCentredBelowTheTopAndKeepsWhereTheUserPutIt)
{
    QSignalSpy states(&board, &Whiteboard::visualStateChanged);
    EXPECT_EQ(board.visualState(), 2);
    board.show(QGuiApplication::primaryScreen());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(board.window()));
    settle();
    QRect const available = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(available.size(), QSize(1280, 1024));
    // Centred across the screen: (1280 - 800) / 2 = 240.
    EXPECT_EQ(board.window()->geometry(), QRect(240, 120, 800, 600));
    EXPECT_EQ(board.canvasSize(), QSize(800, 600));
    EXPECT_EQ(board.visualState(), 0);
    EXPECT_GE(states.size(), 1);
    EXPECT_EQ(board.window()->windowTitle(), QStringLiteral("Vezmora Whiteboard"));

    board.window()->move(100, 300);
    settle();
    board.hide();
    settle();
    EXPECT_EQ(board.visualState(), 2);
    // No screen is named here, so the window must come back where it was moved to, not at the
    // first place of 240, 120.
    board.show(nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(board.window()));
    settle();
    EXPECT_EQ(board.window()->pos(), QPoint(100, 300));

    board.window()->setWindowState(Qt::WindowMinimized);
    settle();
    EXPECT_EQ(board.visualState(), 1);
    int const before = states.size();
    board.show(nullptr);
    settle();
    EXPECT_EQ(board.visualState(), 0) << "showing restores it";
    board.window()->close();
    settle();
    EXPECT_EQ(board.visualState(), 2) << "closing hides it";
    EXPECT_GT(states.size(), before);
}

TEST_F(WhiteboardTest, TheWhiteGroundFollowsTheOpacityButNeverVanishes)
{
    board.show(nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(board.window()));
    EXPECT_EQ(canvasAlone().pixelColor(400, 300), QColor(Qt::white));
    settings.setOpacity(0.0);
    settle();
    EXPECT_EQ(canvasAlone().pixelColor(400, 300).alpha(), 1) << "alpha 1, so the window still takes the mouse";
    // Not a number is followed at once by a valid value, which must still take effect.
    settings.setOpacity(std::nan(""));
    settings.setOpacity(0.5);
    settle();
    // Half of 255 is 127.5, so rounding either way is accepted.
    EXPECT_NEAR(canvasAlone().pixelColor(400, 300).alpha(), 128, 1);
}

TEST_F(WhiteboardTest, UndoAndRedoKeysReachTheDrawing)
{
    tools.setColor(Qt::blue);
    tools.setTool(Tool::Pen);
    board.show(nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(board.window()));
    settle();
    // A click leaves a dot.
    QTest::mouseClick(canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
    settle();
    ASSERT_TRUE(model.hasUndo());
    EXPECT_EQ(canvasAlone().pixelColor(150, 100), QColor(Qt::blue));

    // No window manager activates the window here, so the test does it and waits before it sends
    // keys.
    board.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(board.window()));
    QTest::keyClick(board.window(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(model.hasUndo());
    EXPECT_EQ(canvasAlone().pixelColor(150, 100), QColor(Qt::white));
    QTest::keyClick(board.window(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    // Redo puts the step back, so there is something to undo again.
    EXPECT_TRUE(model.hasUndo());
}

} // namespace drawing_test
