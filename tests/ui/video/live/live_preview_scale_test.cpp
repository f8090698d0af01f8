#include "tests/support/test_main.h"
#include "tests/ui/video/live/live_fixture.h"
#include "ui/helpers/dpi.h"
#include "ui/video/live_gl_renderer.h"
#include "tests/support/ui_services.h"

VZ_USE_TEST_MAIN(live_preview_application);

namespace {

using live_fixture::channelDistance;

class LivePreviewScaled : public live_fixture::LivePreviewTest
{
};

// Run with QT_SCALE_FACTOR=2: the widget keeps its size in device-independent pixels, the framebuffer has twice as
// many in each direction, and the picture's viewport is the picture rectangle doubled.
TEST_F(LivePreviewScaled, AtDeviceRatioTwoTheViewportIsThePictureDoubled)
{
    ASSERT_EQ(ui::helpers::devicePixelRatio(), 2.0);
    QColor const colour(40, 120, 220);
    showColourLive(colour);
    ui::video::LiveGLRenderer preview(core(), test_support::uiServices());
    preview.setBackgroundColor(Qt::magenta);
    preview.setWindowFlag(Qt::FramelessWindowHint);
    preview.setGeometry(0, 0, 320, 240);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return preview.uploadCount() > 0; }));
    settle(100);

    // 320 x 240 less 16 on each side is 288 x 208; 16:9 in it is 288 x 162 from (16, 39).
    EXPECT_EQ(preview.lastViewport(), QRect(32, 78, 576, 324));
    QImage const shot = preview.grabFramebuffer();
    ASSERT_EQ(shot.size(), QSize(640, 480));
    // Six device pixels from the picture's edge, clear of the engine's outline of the selected layer along it.
    EXPECT_LE(channelDistance(shot.pixelColor(32 + 6, 78 + 6), colour), 4);
    EXPECT_LE(channelDistance(shot.pixelColor(32 + 576 - 7, 78 + 324 - 7), colour), 4);
    EXPECT_EQ(shot.pixelColor(32 - 6, 240), QColor(Qt::magenta));
    EXPECT_EQ(shot.pixelColor(32 + 576 + 5, 240), QColor(Qt::magenta));
    EXPECT_EQ(shot.pixelColor(320, 78 - 6), QColor(Qt::magenta));
    EXPECT_EQ(shot.pixelColor(320, 78 + 324 + 5), QColor(Qt::magenta));
}

} // namespace
