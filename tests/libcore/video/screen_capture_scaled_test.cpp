#include "libcore/media/desktop/screen_capture.h"

#include "tests/support/x_test_display.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>

// Run with Qt scaling everything by two: a desktop point is two pixels of the display server, so displays,
// captured pictures and the cursor are scaled down to points.
class ScaledScreenCaptureTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "video_screen_capture_scaled_test";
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
        ASSERT_EQ(qRound(QGuiApplication::primaryScreen()->devicePixelRatio()), 2);
    }

    static QGuiApplication* app;
    test_x11::Display x;
};

QGuiApplication* ScaledScreenCaptureTest::app = nullptr;

TEST_F(ScaledScreenCaptureTest, DisplaysArePoints)
{
    EXPECT_EQ(core::video::helpers::screenRect(), QRect(0, 0, 640, 512));
    EXPECT_EQ(core::video::helpers::fullScreenRect(), QRect(0, 0, 640, 512));
    EXPECT_EQ(core::video::helpers::snapshot(false).size(), QSize(640, 512));
}

TEST_F(ScaledScreenCaptureTest, PicturesAreScaledDownToPoints)
{
    // Pixels 40 to 99 are points 20 to 49.
    x.createWindow(40, 40, 60, 60, 0x20a0e0);
    x.createWindow(0, 0, 40, 40, 0x000000);
    QImage const image = core::video::helpers::screenshot(QRect(0, 0, 100, 100), false);
    ASSERT_EQ(image.size(), QSize(100, 100));
    for (QPoint const p : {QPoint(21, 21), QPoint(35, 35), QPoint(48, 48)})
        EXPECT_EQ(image.pixel(p), qRgb(0x20, 0xa0, 0xe0)) << p.x() << ", " << p.y();
    for (QPoint const p : {QPoint(10, 10), QPoint(18, 18)})
        EXPECT_EQ(image.pixel(p), qRgb(0, 0, 0)) << p.x() << ", " << p.y();
}

TEST_F(ScaledScreenCaptureTest, CursorInPointsAndInDevicePixels)
{
    x.setRootCursor(0xffff, 0, 0, 0, 0, 0xffff, 4, 6);
    x.warpPointer(300, 200);
    // The pointer is at point (150, 100), the hot spot at (2, 3) in points.
    QImage points(100, 100, QImage::Format_ARGB32_Premultiplied);
    points.fill(Qt::white);
    {
        QPainter painter(&points);
        core::video::helpers::drawCursor(&painter, QRect(100, 50, 100, 100), false);
    }
    // Half size: 8 x 8, the red half four rows high, from (48, 47).
    EXPECT_EQ(points.pixel(49, 48), qRgb(255, 0, 0));
    EXPECT_EQ(points.pixel(54, 50), qRgb(255, 0, 0));
    EXPECT_EQ(points.pixel(49, 52), qRgb(0, 0, 255));
    EXPECT_EQ(points.pixel(54, 54), qRgb(0, 0, 255));
    EXPECT_EQ(points.pixel(57, 50), qRgb(255, 255, 255));
    EXPECT_EQ(points.pixel(50, 56), qRgb(255, 255, 255));

    // In device pixels the position doubles and the picture keeps its 16 x 16 pixels: from (96, 94).
    QImage pixels(130, 130, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::white);
    {
        QPainter painter(&pixels);
        core::video::helpers::drawCursor(&painter, QRect(100, 50, 100, 100), true);
    }
    EXPECT_EQ(pixels.pixel(96, 94), qRgb(255, 0, 0));
    EXPECT_EQ(pixels.pixel(111, 101), qRgb(255, 0, 0));
    EXPECT_EQ(pixels.pixel(96, 102), qRgb(0, 0, 255));
    EXPECT_EQ(pixels.pixel(111, 109), qRgb(0, 0, 255));
    EXPECT_EQ(pixels.pixel(95, 94), qRgb(255, 255, 255));
    EXPECT_EQ(pixels.pixel(112, 100), qRgb(255, 255, 255));
    EXPECT_EQ(pixels.pixel(100, 110), qRgb(255, 255, 255));
}
