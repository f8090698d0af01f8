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

// A layer's automatic fit to the native size decides its warning on the video thread, from the warning switches
// the settings page changes on the UI thread; the per-kind switches of both kinds are kept alike.
TEST(VideoConcurrency, NativeSizeSwitchesAreReadSafelyWhileTheUiSetsThem)
{
    using core::video::source::info::Type;
    Video video;
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};

    std::thread reader([&] {
        do {
            (void)video.isNativeSizeWarningEnabled();
            (void)video.isNativeSizeWarningEnabledForType(Type::Camera);
            (void)video.isNativeSizeWarningEnabledForType(Type::Image);
            (void)video.isSourceNativeSizeEnabled();
            (void)video.isSourceNativeSizeEnabledForType(Type::Movie);
            ++reads;
        } while (!done.load());
    });

    while (reads.load() == 0)
        std::this_thread::yield();
    for (int i = 0; i < 100; ++i) {
        bool const on = i % 2 == 0;
        video.enableNativeSizeWarning(on);
        video.enableNativeSizeWarningForType(Type::Camera, on);
        video.enableNativeSizeWarningForType(Type::Image, !on);
        video.enableSourceNativeSize(on);
        video.enableSourceNativeSizeForType(Type::Movie, on);
    }
    done = true;
    reader.join();

    EXPECT_FALSE(video.isNativeSizeWarningEnabled());
    EXPECT_FALSE(video.isNativeSizeWarningEnabledForType(Type::Camera));
    EXPECT_TRUE(video.isNativeSizeWarningEnabledForType(Type::Image));
    EXPECT_FALSE(video.isNativeSizeWarningEnabledForType(Type::Pdf)) << "a kind never set reads as off";
    EXPECT_FALSE(video.isSourceNativeSizeEnabled());
    EXPECT_FALSE(video.isSourceNativeSizeEnabledForType(Type::Movie));
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
