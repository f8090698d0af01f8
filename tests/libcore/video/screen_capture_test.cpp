/*
 * Checks screen capture on a running X server by putting windows of known colours at known places
 * and comparing the captured pixels. Windows come from Qt or straight from the X test display,
 * which also sets monitors, the root cursor and the pointer. The expected numbers assume a single
 * display of 1280 x 1024 at a device pixel ratio of 1, except where a test replaces the monitors.
 * allPixels() does the comparing, in the coordinates of the image and not of the screen.
 */
#include "libcore/media/desktop/screen_capture.h"

#include "tests/support/x_test_display.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRasterWindow>

#include <memory>
#include <stdexcept>

namespace {

using core::video::helpers::captureWindow;
using core::video::helpers::drawCursor;
using core::video::helpers::fullScreenRect;
using core::video::helpers::screenRect;
using core::video::helpers::screenshot;
using core::video::helpers::snapshot;

// What a screenshot holds where no display shows anything. qRgb() sets alpha to 255, so a
// transparent pixel would not compare equal.
QRgb const opaqueBlack = qRgb(0, 0, 0);

// Every pixel of the rectangle has the value; the failure names the first one that does not.
testing::AssertionResult allPixels(QImage const& image, QRect const& rect, QRgb value)
{
    if (image.isNull())
        return testing::AssertionFailure() << "the image is null";
    // QRect's bottom() and right() are the last row and column inside, hence <=. An empty
    // rectangle has nothing to compare and succeeds.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (image.pixel(x, y) != value) {
                // std::hex stays in force, so both colours print in hex while the coordinates
                // before it are decimal.
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex
                                                   << image.pixel(x, y) << ", expected " << value;
            }
        }
    }
    return testing::AssertionSuccess();
}

class ColourWindow : public QRasterWindow
{
public:
    explicit ColourWindow(QColor colour) : m_colour(colour) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(0, 0), size()), m_colour);
    }

private:
    QColor m_colour;
};

class ScreenCaptureTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // QGuiApplication refers to argc and argv for as long as it lives, so they have to outlive
        // this function, hence static.
        static int argc = 1;
        static char name[] = "video_screen_capture_test";
        static char* argv[] = {name, nullptr};
        app = new QGuiApplication(argc, argv);
    }
    static void TearDownTestSuite()
    {
        delete app;
        app = nullptr;
    }

    void SetUp() override
    {
        if (!x.ok())
            GTEST_FAIL() << "no X server at DISPLAY";
        ASSERT_TRUE(x.hasPlainTrueColor());
        // captureWindow() is given winId(), which is an X window number only on the xcb platform.
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    }

    // Runs Qt's events until the window shows its colour on the screen, for at most five seconds.
    static bool waitUntilShown(QWindow& window, QRect const& where, QRgb colour)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000) {
            QGuiApplication::processEvents(QEventLoop::AllEvents, 50);
            // Showing is asynchronous, and an exposed window may not have reached the screen yet,
            // so the screen itself is asked each round. `where` is in screen coordinates; the
            // picture of it starts at (0, 0).
            if (window.isExposed() && allPixels(screenshot(where, false), QRect(QPoint(0, 0), where.size()), colour))
                return true;
        }
        return false;
    }

    static QGuiApplication* app;
    test_x11::Display x;
};

QGuiApplication* ScreenCaptureTest::app = nullptr;

TEST_F(ScreenCaptureTest, ScreenshotOfAQtWindowHasItsColour)
{
    ColourWindow window(QColor(20, 160, 90));
    window.setFlags(Qt::FramelessWindowHint);
    window.setGeometry(700, 600, 120, 80);
    window.show();
    // Ten pixels inside the window on each side: 700 + 10, 600 + 10, 120 - 20, 80 - 20.
    QRect const inside(710, 610, 100, 60);
    ASSERT_TRUE(waitUntilShown(window, inside, qRgb(20, 160, 90)));

    // Ten pixels larger than the window on each side, so the window lies at (10, 10) in the image.
    QImage const image = screenshot(QRect(690, 590, 140, 100), false);
    ASSERT_EQ(image.size(), QSize(140, 100));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(allPixels(image, QRect(10, 10, 120, 80), qRgb(20, 160, 90)));

    // The window by its number gives just its own pixels.
    QImage const own = captureWindow(static_cast<unsigned int>(window.winId()));
    ASSERT_EQ(own.size(), QSize(120, 80));
    EXPECT_TRUE(allPixels(own, own.rect(), qRgb(20, 160, 90)));
}

TEST_F(ScreenCaptureTest, CaptureWindowOfTheTestsOwnWindows)
{
    xcb_window_t const window = x.createWindow(100, 100, 64, 40, 0xa0b0c0);
    QImage image = captureWindow(window);
    ASSERT_EQ(image.size(), QSize(64, 40));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(allPixels(image, image.rect(), qRgb(0xa0, 0xb0, 0xc0)));
    // The image owns its pixels: it can be changed and copied after the window is gone.
    x.destroy(window);
    image.setPixel(0, 0, qRgb(1, 2, 3));
    QImage const copy = image.copy();
    EXPECT_EQ(copy.pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(copy.pixel(1, 0), qRgb(0xa0, 0xb0, 0xc0));

    // A number whose window is gone, zero and a number given to no window yield a null image
    // instead of an error.
    xcb_window_t const gone = x.createWindow(10, 10, 5, 5, 0xffffff);
    x.destroy(gone);
    EXPECT_TRUE(captureWindow(gone).isNull());
    EXPECT_TRUE(captureWindow(0).isNull());
    EXPECT_TRUE(captureWindow(0x7ffffff0u).isNull());
}

TEST_F(ScreenCaptureTest, ScreenshotOfTheTestsOwnWindows)
{
    x.createWindow(100, 100, 200, 100, 0x3366cc);
    x.createWindow(300, 100, 100, 100, 0xff8000);
    QImage const image = screenshot(QRect(250, 150, 100, 20), false);
    ASSERT_EQ(image.size(), QSize(100, 20));
    EXPECT_TRUE(allPixels(image, QRect(0, 0, 50, 20), qRgb(0x33, 0x66, 0xcc)));
    EXPECT_TRUE(allPixels(image, QRect(50, 0, 50, 20), qRgb(0xff, 0x80, 0x00)));
}

TEST_F(ScreenCaptureTest, OutsideEveryDisplayIsBlack)
{
    // The window fills the bottom right corner of the display: 1200 + 80 = 1280 and 1000 + 24 =
    // 1024. Of the picture from (1240, 1010), 40 columns and 14 rows are on the display.
    x.createWindow(1200, 1000, 80, 24, 0x00ff00);
    // Off the right and bottom edges of the only display.
    QImage const edge = screenshot(QRect(1240, 1010, 100, 50), false);
    ASSERT_EQ(edge.size(), QSize(100, 50));
    EXPECT_TRUE(allPixels(edge, QRect(0, 0, 40, 14), qRgb(0, 255, 0)));
    EXPECT_TRUE(allPixels(edge, QRect(40, 0, 60, 50), opaqueBlack));
    EXPECT_TRUE(allPixels(edge, QRect(0, 14, 100, 36), opaqueBlack));

    QImage const away = screenshot(QRect(-3000, -2000, 64, 48));
    ASSERT_EQ(away.size(), QSize(64, 48));
    EXPECT_TRUE(allPixels(away, away.rect(), opaqueBlack));
}

// Two displays with a gap of 40 pixels between them, a clone of the left one, the right one primary. The root
// window has pixels in the gap and below the displays, but no display shows them.
TEST_F(ScreenCaptureTest, DisplaysDecideWhatIsCaptured)
{
    ASSERT_TRUE(x.replaceAutomaticMonitor("VZ-LEFT", 0, 0, 600, 500, false));
    ASSERT_TRUE(x.setMonitor("VZ-RIGHT", 640, 0, 600, 500, true));
    ASSERT_TRUE(x.setMonitor("VZ-CLONE", 0, 0, 600, 500));
    // Covers x 550 to 699: 50 columns on the left display, 40 in the gap from 600 to 639 and 60 on
    // the right one.
    x.createWindow(550, 100, 150, 100, 0x00c000);
    // Covers y 480 to 529, but the displays end at 500, so only its first 20 rows are shown.
    x.createWindow(100, 480, 50, 50, 0xc00000);

    // The bounds of all displays, 640 + 600 = 1240 wide, with the gap included; the clone adds
    // nothing.
    EXPECT_EQ(fullScreenRect(), QRect(0, 0, 1240, 500));
    EXPECT_EQ(screenRect(), QRect(640, 0, 600, 500));

    QImage const across = screenshot(QRect(550, 100, 150, 100), false);
    EXPECT_TRUE(allPixels(across, QRect(0, 0, 50, 100), qRgb(0, 0xc0, 0)));
    EXPECT_TRUE(allPixels(across, QRect(50, 0, 40, 100), opaqueBlack));
    EXPECT_TRUE(allPixels(across, QRect(90, 0, 60, 100), qRgb(0, 0xc0, 0)));

    QImage const below = screenshot(QRect(100, 480, 50, 50), false);
    EXPECT_TRUE(allPixels(below, QRect(0, 0, 50, 20), qRgb(0xc0, 0, 0)));
    EXPECT_TRUE(allPixels(below, QRect(0, 20, 50, 30), opaqueBlack));

    // snapshot() is the primary display.
    QImage const primary = snapshot(false);
    ASSERT_EQ(primary.size(), QSize(600, 500));
    EXPECT_TRUE(allPixels(primary, QRect(0, 100, 60, 100), qRgb(0, 0xc0, 0)));
}

TEST_F(ScreenCaptureTest, CursorIsDrawnAtItsHotSpot)
{
    x.createWindow(250, 150, 100, 100, 0x808080);
    // A cursor of 16 x 16 pixels, red above and blue below, with its hot spot at (3, 5).
    x.setRootCursor(0xffff, 0, 0, 0, 0, 0xffff, 3, 5);
    x.warpPointer(300, 200);
    QRgb const grey = qRgb(0x80, 0x80, 0x80);

    // The image's top-left lies at 300 - 3 - 250, 200 - 5 - 150.
    QImage const withCursor = screenshot(QRect(250, 150, 100, 100), true);
    EXPECT_TRUE(allPixels(withCursor, QRect(47, 45, 16, 8), qRgb(255, 0, 0)));
    EXPECT_TRUE(allPixels(withCursor, QRect(47, 53, 16, 8), qRgb(0, 0, 255)));
    // One-pixel strips along the four sides: a cursor shifted or enlarged by a pixel would colour
    // one of them.
    EXPECT_TRUE(allPixels(withCursor, QRect(46, 45, 1, 16), grey));
    EXPECT_TRUE(allPixels(withCursor, QRect(63, 45, 1, 16), grey));
    EXPECT_TRUE(allPixels(withCursor, QRect(47, 44, 16, 1), grey));
    EXPECT_TRUE(allPixels(withCursor, QRect(47, 61, 16, 1), grey));

    QImage const withoutCursor = screenshot(QRect(250, 150, 100, 100), false);
    EXPECT_TRUE(allPixels(withoutCursor, withoutCursor.rect(), grey));

    // Straight onto a picture of some other area; in device pixels it is the same at a ratio of 1.
    for (bool devicePixels : {false, true}) {
        QImage picture(40, 40, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        // The cursor lands at 300 - 3 - 290 = 7 and 200 - 5 - 190 = 5. The area is larger than the
        // picture; its top-left corner sets the offset.
        drawCursor(&painter, QRect(290, 190, 500, 500), devicePixels);
        painter.end();
        EXPECT_TRUE(allPixels(picture, QRect(7, 5, 16, 8), qRgb(255, 0, 0))) << devicePixels;
        EXPECT_TRUE(allPixels(picture, QRect(7, 13, 16, 8), qRgb(0, 0, 255))) << devicePixels;
        EXPECT_EQ(picture.pixel(6, 5), qRgb(255, 255, 255));
    }
    EXPECT_THROW(drawCursor(nullptr, QRect(0, 0, 1, 1), false), std::invalid_argument);
}

TEST_F(ScreenCaptureTest, BadRectanglesGiveNullImages)
{
    EXPECT_TRUE(screenshot(QRect()).isNull());
    // Right before left: the width is 5 - 10 + 1 = -4. The next one has such a height instead.
    EXPECT_TRUE(screenshot(QRect(QPoint(10, 10), QPoint(5, 20))).isNull());
    EXPECT_TRUE(screenshot(QRect(QPoint(10, 10), QPoint(20, 5))).isNull());
    // Far too large to hold: refused, not a crash.
    EXPECT_TRUE(screenshot(QRect(0, 0, 200000, 200000)).isNull());
    // A single pixel is a valid rectangle.
    EXPECT_EQ(screenshot(QRect(0, 0, 1, 1)).size(), QSize(1, 1));
}

} // namespace
