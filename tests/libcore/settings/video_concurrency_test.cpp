#include "libcore/settings/video.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using core::settings::Video;

namespace {

// The video thread and the live view read the frame rate and the antialiasing flag while the UI changes them.
TEST(VideoConcurrency, FrameRateAndAntialiasingAreReadSafelyWhileTheUiSetsThem)
{
    Video video;
    QList<std::uint8_t> const allowed = video.allowedFPSList();
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::atomic<int> badRates{0};

    std::thread reader([&] {
        do {
            if (!allowed.contains(video.fps()))
                ++badRates;
            (void)video.isLivePreviewAntialiasingEnabled();
            ++reads;
        } while (!done.load());
    });

    for (int i = 0; i < 200; ++i) {
        video.setFps(i % 2 ? 60 : 25);
        video.enableLivePreviewAntialiasing(i % 2 == 0);
    }
    done = true;
    reader.join();

    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(badRates.load(), 0);
    EXPECT_EQ(video.fps(), 60);
    EXPECT_FALSE(video.isLivePreviewAntialiasingEnabled());
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
