// The camera's capture thread queues frames and changes the delay while the delayer's timer fires on its own
// thread, and the session stops the delayer at any moment, from two places at once. Once stopAndWait has returned,
// no callback may be running and none may follow.

#include "libcore/media/video_frame_delayer.h"

#include "tests/libcore/media/media_test_helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using core::media::VideoFrameDelayer;
using namespace std::chrono_literals;
using media_test::CaptureFrame;
using media_test::makeCaptureFrame;

namespace {

#ifdef VZ_TSAN
constexpr int kDelayers = 12;
#else
constexpr int kDelayers = 40;
#endif
constexpr int kProducers = 3;

TEST(VideoFrameDelayerConcurrency, NoCallbackAfterStopAndWaitReturns)
{
    int totalDelivered = 0;
    for (int round = 0; round < kDelayers; ++round) {
        std::atomic<bool> stopped{false};
        std::atomic<int> running{0};
        std::atomic<int> violations{0};
        std::atomic<int> delivered{0};
        VideoFrameDelayer delayer(
            [&](CaptureFrame const& frame, std::chrono::milliseconds) {
                running.fetch_add(1);
                if (stopped.load() || !frame) {
                    violations.fetch_add(1);
                }
                // Sometimes slow, so that the stop often meets a callback in progress.
                if (frame->startTimestamp().count() % 3 == 0) {
                    std::this_thread::sleep_for(1ms);
                }
                delivered.fetch_add(1);
                running.fetch_sub(1);
            },
            64);
        delayer.setVideoDelay(std::chrono::milliseconds(1 + round % 4));

        std::atomic<bool> producing{true};
        std::vector<std::thread> threads;
        for (int p = 0; p < kProducers; ++p) {
            threads.emplace_back([&, p] {
                for (int i = 0; producing.load(); ++i) {
                    CaptureFrame frame = makeCaptureFrame(p * 100000 + i, 2);
                    delayer.delayFrame(frame);
                    std::this_thread::sleep_for(200us);
                }
            });
        }
        threads.emplace_back([&] {
            for (int i = 0; producing.load(); ++i) {
                delayer.setVideoDelay(std::chrono::milliseconds(1 + i % 3));
                (void)delayer.videoDelay();
                (void)delayer.isInStoppedState();
                std::this_thread::sleep_for(500us);
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + round % 7));
        producing.store(false);
        for (std::thread& thread : threads) {
            thread.join();
        }

        // The timer still fires for the frames left in the queue while two owners stop the delayer.
        std::atomic<int> runningAtReturn{0};
        std::thread otherStopper([&] {
            delayer.stopAndWait();
            runningAtReturn.fetch_add(running.load());
        });
        delayer.stopAndWait();
        runningAtReturn.fetch_add(running.load());
        otherStopper.join();
        stopped.store(true);
        EXPECT_TRUE(delayer.isInStoppedState());
        std::this_thread::sleep_for(8ms);

        ASSERT_EQ(runningAtReturn.load(), 0) << "round " << round << ": a callback ran past stopAndWait";
        ASSERT_EQ(violations.load(), 0) << "round " << round << ": a callback came after stopAndWait";
        totalDelivered += delivered.load();
    }
    EXPECT_GT(totalDelivered, 0) << "the timer never fired: the test proved nothing";
}

} // namespace
