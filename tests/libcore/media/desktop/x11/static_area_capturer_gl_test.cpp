// The area capturer on the OpenGL back-end (Mesa under Xvfb): grabs are uploaded on the render task thread into
// textures of the stream's pool, and the capturer keeps the converted texture frames.

#include "libcore/media/desktop/x11/static_area_capturer.h"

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

namespace desktop_gl_test {

using core::media::desktop::DesktopFrame;
using core::media::desktop::x11::StaticAreaCapturer;
using namespace std::chrono_literals;

using GlCore = test_support::GlNeutralCore;

class StaticAreaCapturerGlTest : public gl_transfer_test::GlTest
{
};

TEST_F(StaticAreaCapturerGlTest, GrabsAreUploadedIntoPooledTextures)
{
    test_x11::Display x;
    // The pixel check at the end compares exact colours, which needs a plain true-colour screen.
    ASSERT_TRUE(x.ok() && x.hasPlainTrueColor());
    x.createWindow(100, 100, 200, 100, 0x3399cc);
    core::gl::RenderEngine engine(shared());
    core::video::render::TaskManager manager(&engine);
    GlCore core(shared(), &manager);
    {
        // The inner scope destroys the capturer while the core, task manager and engine still
        // exist, and before takeErrors is read, so its teardown is covered by that check too.
        StaticAreaCapturer capturer(QRect(100, 100, 200, 100), &core);
        // Without the pointer in the picture, nothing but the window's colour can be at the
        // sampled pixel.
        capturer.setCursorCaptured(false);
        capturer.start();
        QVector<DesktopFrame> frames;
        // The 20 seconds are an upper bound: the loop ends at the first frame, and after a timeout
        // the size assertion fails instead of the test hanging.
        auto const end = std::chrono::steady_clock::now() + 20s;
        while ((frames = capturer.currentFrames()).isEmpty() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(10ms);
        ASSERT_EQ(frames.size(), 1);
        EXPECT_EQ(frames[0].rect, QRect(100, 100, 200, 100));
        auto* const sample = dynamic_cast<core::media::TextureSample*>(frames[0].sample.get());
        ASSERT_NE(sample, nullptr) << "not a texture frame";
        auto* const texture = static_cast<core::gl::Texture*>(sample->texture());
        ASSERT_NE(texture, nullptr);
        QImage const pixels = gl_transfer_test::readBack(*texture);
        ASSERT_EQ(pixels.size(), QSize(200, 100));
        // The area matches the window exactly, so its centre has the window's colour. The three
        // channels differ, so swapped red and blue would fail here.
        EXPECT_EQ(pixels.pixel(100, 50), qRgb(0x33, 0x99, 0xcc));
        capturer.stop();
    }
    EXPECT_EQ(takeErrors(), 0u);
}

} // namespace desktop_gl_test
