// The background video source on the threads that use it at once: two drawing threads (the chroma key and the
// matting effect), the UI thread changing the blur and the thread that reads the layer's sound.

#include "libcore/video/virtual_background/video_source.h"

#include "tests/libcore/video/virtual_background/background_source/video_source_fixtures.h"
#include "tests/platform/av/movie_fixtures.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace video_source_threads_test {

using core::video::virtual_background::VideoSource;
using namespace video_source_fixtures;
using namespace std::chrono_literals;

// While the blur goes on and off, every drawing thread gets a whole picture, and the last change holds.
TEST(BackgroundVideoSourceThreads, APictureRebuiltWhileTwoThreadsDraw)
{
    test_support::TempFolder folder;
    QString const path = makePattern(folder, "threads_pattern.png", 320, 180);
    SoftwareCore core;
    VideoSource source(&core, path);
    std::atomic<bool> stop{false};
    auto draw = [&] {
        while (!stop) {
            QImage const picture = pictureOf(source.currentSample());
            EXPECT_EQ(picture.size(), QSize(320, 180));
        }
    };
    std::thread chromakey(draw);
    std::thread effect(draw);
    std::thread sound([&] {
        std::vector<float> buffer(2 * 882, 0.5f);
        while (!stop)
            source.readAudio(buffer.data(), 882);
        EXPECT_EQ(buffer, std::vector<float>(2 * 882, 0.5f));
    });
    for (int i = 0; i < 60; ++i) {
        source.setBlurPower(i % 2 ? 0.0 : 0.028);
        std::this_thread::sleep_for(2ms);
    }
    source.setBlurPower(0.0);
    std::this_thread::sleep_for(20ms);
    stop = true;
    chromakey.join();
    effect.join();
    sound.join();
    EXPECT_EQ(pictureOf(source.currentSample()), QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// The sound is read on its own thread while two drawing threads ask for pictures and send the clip back to its
// start at its end: the counter they see starts again, and the sound stays silent.
TEST(BackgroundVideoSourceThreads, AClipLoopsWhileItsSoundIsReadElsewhere)
{
    test_support::TempFolder folder;
    SoftwareCore core;
    VideoSource source(&core, makeCountingClip(folder, true));
    std::atomic<bool> stop{false};
    std::atomic<bool> looped{false};
    auto draw = [&] {
        int last = -1;
        while (!stop) {
            int const counter = test_support::movie_files::frameNumber(pictureOf(source.currentSample()));
            if (counter >= 0) {
                if (last >= 45 && counter <= 5)
                    looped = true;
                last = counter;
            }
            std::this_thread::sleep_for(1ms);
        }
    };
    std::thread chromakey(draw);
    std::thread effect(draw);
    std::thread sound([&] {
        std::vector<float> buffer(2 * 1764);
        while (!stop) {
            std::fill(buffer.begin(), buffer.end(), 1.0f);
            source.readAudio(buffer.data(), 1764);
            EXPECT_EQ(buffer, std::vector<float>(2 * 1764, 0.0f));
            std::this_thread::sleep_for(5ms);
        }
    });
    auto const end = std::chrono::steady_clock::now() + 30s;
    while (!looped && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    stop = true;
    chromakey.join();
    effect.join();
    sound.join();
    EXPECT_TRUE(looped);
}

} // namespace video_source_threads_test

VZ_USE_TEST_MAIN(core_application);
