// The blur area edited on one thread while another blurs frames through it, as the UI and video threads do.

#include "libcore/media/image_sample.h"
#include "libcore/video/blur/blur_area.h"
#include "libcore/video/render/cpu_context.h"
#include "tests/support/test_main.h"

#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

VZ_USE_TEST_MAIN(gui_application);

namespace blur_area_concurrency_test {
namespace {

using core::video::blur::BlurArea;

// Neighbouring pixels differ in both directions: (0, 0) is black, (1, 0) and (0, 1) are white. Any
// box average therefore comes out near the middle grey.
QImage checkerPicture(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, (x + y) % 2 ? 0xffffffffu : 0xff000000u);
    return image;
}

TEST(BlurAreaThreads, EditingWhileTheVideoThreadBlurs)
{
    core::video::render::CpuContext context;
    BlurArea blur(nullptr);
    blur.setVisible(true);
    QSize const size(64, 48);
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::atomic<int> refused{0};

    std::thread video([&] {
        // The painter is set up on this thread while the other one is already editing, so
        // initialize() runs against the setters too.
        blur.initialize(context.factory());
        while (!stop) {
            std::shared_ptr<core::media::IVideoSample> frame =
                std::make_shared<core::media::ImageSample>(checkerPicture(size));
            // An image frame is blurred in place and the same pointer comes back, so null or
            // another sample counts as refused.
            if (blur.apply(frame) != frame)
                ++refused;
            (void)blur.mask();
            ++frames;
        }
    });
    for (int i = 0; i < 300; ++i) {
        // Runs from 0 to 0.45 in steps of 0.05, so the first rectangle ends at (0.85, 0.95) at the
        // furthest and stays inside the frame.
        double const at = (i % 10) / 20.0;
        blur.setVertices({{{at, at}, {at + 0.4, at + 0.5}}, {{0.9, 0.1}, {0.6, 0.3}}});
        // Hides the blur at 0, 14, 28 and so on, and shows it again at 7, 21, 35.
        if (i % 7 == 0)
            blur.setVisible(i % 14 != 0);
        if (i % 11 == 0)
            blur.clear();
        (void)blur.existBlur();
        (void)blur.vertices();
        // Let the video thread see each state now and then.
        if (i % 30 == 0)
            for (int const seen = frames; frames < seen + 2;)
                std::this_thread::yield();
    }
    stop = true;
    // From here on only this thread uses the blur area, so the checks below see a settled state.
    video.join();
    EXPECT_GT(frames, 0);
    EXPECT_EQ(refused, 0) << "image frames always come back";

    // The last state is what the next frame gets.
    blur.setVisible(true);
    blur.setVertices({{{0.0, 0.0}, {1.0, 1.0}}});
    std::shared_ptr<core::media::IVideoSample> frame = std::make_shared<core::media::ImageSample>(checkerPicture(size));
    ASSERT_EQ(blur.apply(frame), frame);
    QRgb const middle = static_cast<core::media::ImageSample&>(*frame).image().pixel(32, 24);
    EXPECT_NEAR(qRed(middle), 128, 8);
}

} // namespace
} // namespace blur_area_concurrency_test
