// The program's own picture made and destroyed over and over while the video thread hands the composed frames to
// every renderer, and read on another thread while frames are stored: no frame is handed to a picture once its
// destructor returned, and the latest frame is handed over whole. Also in the ThreadSanitizer tree, which sees a
// frame stored into a destroyed picture or a torn read.

#include "core/core/core.h"
#include "core/facade/calls.h"
#include "core/facade/facades.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/interfaces/i_core.h"
#include "tests/support/engine_root.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

VZ_USE_TEST_MAIN(gui_application);

namespace calls_facade_threads_test {

TEST(CallsProgramPictureThreads, DestroyedWhileFramesArriveItGetsNoneAfterwards)
{
    test_support::Root root;
    core::facade::Facades facades{*root.root};
    core::video::ICore* const video = root.root->videoCore();
    ASSERT_NE(video, nullptr);
    root.root->settings()->video()->setFps(60);

    // One picture lives throughout and is read on a thread of its own while the video thread stores into it.
    std::unique_ptr<core::facade::ProgramPicture> const kept = facades.calls().programPicture();
    ASSERT_NE(kept, nullptr);
    std::atomic<bool> reading{true};
    std::atomic<int> framesRead{0};
    std::thread reader([&] {
        std::shared_ptr<core::media::IVideoSample> last;
        while (reading) {
            std::shared_ptr<core::media::IVideoSample> const now = kept->latest();
            if (now && now != last) {
                last = now;
                ++framesRead;
            }
            std::this_thread::yield();
        }
    });

    // Half the pictures go as soon as they are made, half right after their first frame, when the next one may be
    // on its way.
    int fed = 0;
    auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (int round = 0; round < 400 && std::chrono::steady_clock::now() < until; ++round) {
        std::unique_ptr<core::facade::ProgramPicture> picture = facades.calls().programPicture();
        ASSERT_NE(picture, nullptr);
        if (round % 2 == 1 && test_support::eventually([&] { return picture->latest() != nullptr; }, 2000, 1))
            ++fed;
        picture.reset();
    }
    reading = false;
    reader.join();
    EXPECT_GT(fed, 10) << "the video thread handed hardly any frames over";
    EXPECT_GT(framesRead.load(), 10);
}

} // namespace calls_facade_threads_test
