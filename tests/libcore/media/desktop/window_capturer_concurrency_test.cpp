/*
 * Uses one window capturer from several threads at once while its window disappears, then destroys
 * further capturers at different moments of their work. One thread changes settings and two read
 * frames until a shared flag stops them. They use the capturer through a reference, so they have
 * to be joined before it is destroyed.
 */
#include "libcore/media/desktop/x11/window_capturer.h"
#include "libcore/media/i_video_sample.h"

#include "tests/libcore/media/desktop/desktop_test_helpers.h"
#include "tests/support/neutral_core.h"
#include "tests/support/x_test_display.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using core::media::desktop::x11::WindowCapturer;

// Clients switch the capturer about and read its pictures from several threads while it captures; the window
// goes away in the middle. ThreadSanitizer checks every hand-over.
TEST(WindowCapturerConcurrency, SettersReadersAndTheCaptureThreadMeet)
{
    test_x11::Display x;
    ASSERT_TRUE(x.ok());
    test_support::NeutralCore core;
    xcb_window_t const window = x.createWindow(20, 20, 64, 48, 0x336699);
    auto capturer = std::make_unique<WindowCapturer>(int(window), &core);
    capturer->setFPSHint(120);
    capturer->setCapturingEnabled(true);
    // Waits for a real picture, so that the readers have a sample to work on from the start.
    ASSERT_TRUE(desktop_test::waitFor([&] { return bool(capturer->currentFrame().sample); }));

    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        // The remainders by 2, 3 and 5 bring the switches together in changing combinations, which
        // repeat after 30 rounds; the rate hint runs from 30 to 119.
        for (int i = 0; !done; ++i) {
            capturer->setPreviewMode(i % 2 == 0);
            capturer->setFPSHint(30 + i % 90);
            capturer->setCursorCaptured(i % 3 == 0);
            capturer->setCapturingEnabled(i % 5 != 0);
            std::this_thread::yield();
        }
    });
    for (int reader = 0; reader < 2; ++reader) {
        threads.emplace_back([&] {
            while (!done) {
                auto const frame = capturer->currentFrame();
                if (frame.sample)
                    (void)frame.sample->size();
                (void)capturer->isValid();
                (void)capturer->capturingEnabled();
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    x.destroy(window);
    // The setter thread may just have switched capturing off, and the loss of the window is
    // awaited from a running capture.
    capturer->setCapturingEnabled(true);
    // This must not be a fatal assertion: returning here would destroy threads that are still
    // joinable, which ends the program.
    EXPECT_TRUE(desktop_test::waitFor([&] { return !capturer->isValid(); }));
    done = true;
    for (std::thread& thread : threads)
        thread.join();
    capturer.reset();
}

// Destroying capturers while they take pictures ends each thread cleanly.
TEST(WindowCapturerConcurrency, DestroyedWhileCapturing)
{
    test_x11::Display x;
    ASSERT_TRUE(x.ok());
    test_support::NeutralCore core;
    xcb_window_t const window = x.createWindow(20, 20, 200, 150, 0x996633);
    for (int i = 0; i < 10; ++i) {
        WindowCapturer capturer(int(window), &core);
        capturer.setFPSHint(200);
        capturer.setCapturingEnabled(true);
        // The waits grow from 0 to 45 ms, so the first capturer is destroyed right after it was
        // enabled and later ones well into their work.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 * i));
    }
    SUCCEED();
}

} // namespace
