// The window capturer on the OpenGL back-end (Mesa under Xvfb): pictures are uploaded on the render task thread
// into the textures of the capturer's small pool, and the capturer keeps the converted texture frames.

#include "libcore/media/desktop/x11/window_capturer.h"

#include "libcore/media/texture_sample.h"
#include "libcore/video/gl/render_engine.h"
#include "libcore/video/render/task_manager.h"
#include "tests/libcore/video/gl/gl_transfer_environment.h"
#include "tests/support/neutral_core.h"
#include "tests/support/test_main.h"
#include "tests/support/x_test_display.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

VZ_USE_TEST_MAIN(gl_application);

namespace window_gl_test {

using core::media::desktop::DesktopFrame;
using core::media::desktop::x11::WindowCapturer;
using namespace std::chrono_literals;

using GlCore = test_support::GlNeutralCore;

class WindowCapturerGlTest : public gl_transfer_test::GlTest
{
};

TEST_F(WindowCapturerGlTest, PicturesAreUploadedIntoPooledTextures)
{
    test_x11::Display x;
    ASSERT_TRUE(x.ok() && x.hasPlainTrueColor());
    xcb_window_t const window = x.createWindow(100, 100, 160, 90, 0xcc6633);
    core::gl::RenderEngine engine(shared());
    core::video::render::TaskManager manager(&engine);
    // The capturer lives in the inner block, so it is gone before the core, the task manager and
    // the engine are destroyed in that order.
    GlCore core(shared(), &manager);
    {
        WindowCapturer capturer(int(window), &core);
        // Without this the pointer could be drawn into the picture and spoil the pixel checked
        // below.
        capturer.setCursorCaptured(false);
        capturer.setCapturingEnabled(true);
        DesktopFrame frame;
        auto const end = std::chrono::steady_clock::now() + 20s;
        // Each round stores the current frame and stops once it has a sample or after 20 seconds;
        // the assertion after the loop tells the two apart.
        while (!(frame = capturer.currentFrame()).sample && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(frame.sample);
        EXPECT_EQ(frame.rect, QRect(100, 100, 160, 90));
        // The cast gives null for a sample that is not a texture. The raw pointers taken here are
        // good only while frame holds the sample.
        auto* const sample = dynamic_cast<core::media::TextureSample*>(frame.sample.get());
        ASSERT_NE(sample, nullptr) << "not a texture frame";
        auto* const texture = static_cast<core::gl::Texture*>(sample->texture());
        ASSERT_NE(texture, nullptr);
        QImage const pixels = gl_transfer_test::readBack(*texture);
        ASSERT_EQ(pixels.size(), QSize(160, 90));
        EXPECT_EQ(pixels.pixel(80, 45), qRgb(0xcc, 0x66, 0x33));
        // Lets go of the sample, and with it this test's hold on the texture, before the capturer
        // is destroyed.
        frame = DesktopFrame();
        capturer.setCapturingEnabled(false);
    }
    // Checked after the block, so that errors raised while the capturer is torn down count as
    // well.
    EXPECT_EQ(takeErrors(), 0u);
}

} // namespace window_gl_test
