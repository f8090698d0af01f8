#include "libcore/media/video_frame_delayer.h"

#include "tests/libcore/media/media_test_helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using core::media::CMSampleBufferWrapper;
using core::media::VideoFrameDelayer;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using media_test::CaptureFrame;
using media_test::kPatience;
using media_test::makeCaptureFrame;

namespace {

// What the callback received, and when.
class Deliveries
{
public:
    struct Delivery
    {
        CaptureFrame frame;
        std::chrono::milliseconds spent;
        Clock::time_point at;
    };

    VideoFrameDelayer::Callback callback()
    {
        return [this](CaptureFrame const& frame, std::chrono::milliseconds spent) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_deliveries.push_back({frame, spent, Clock::now()});
            m_changed.notify_all();
        };
    }
    bool waitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kPatience, [&] { return m_deliveries.size() >= count; });
    }
    std::vector<Delivery> all() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_deliveries;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Delivery> m_deliveries;
};

TEST(VideoFrameDelayer, RefusesFramesWithoutDelayOrRoom)
{
    Deliveries deliveries;
    VideoFrameDelayer delayer(deliveries.callback(), 2);
    EXPECT_TRUE(delayer.isInStoppedState());
    CaptureFrame frame = makeCaptureFrame(0);
    EXPECT_FALSE(delayer.delayFrame(frame)) << "no delay set";
    delayer.setVideoDelay(-40ms);
    EXPECT_EQ(delayer.videoDelay(), 0ms) << "a negative delay counts as 0";
    EXPECT_FALSE(delayer.delayFrame(frame));
    EXPECT_TRUE(delayer.isInStoppedState());

    delayer.setVideoDelay(10s);
    CaptureFrame first = makeCaptureFrame(1);
    CaptureFrame second = makeCaptureFrame(2);
    CaptureFrame third = makeCaptureFrame(3);
    EXPECT_TRUE(delayer.delayFrame(first));
    EXPECT_TRUE(delayer.delayFrame(second));
    EXPECT_FALSE(delayer.delayFrame(third)) << "the queue holds two";
    EXPECT_FALSE(delayer.isInStoppedState());
    delayer.setMaximalQueueSize(3);
    EXPECT_EQ(delayer.maximalQueueSize(), 3u);
    EXPECT_TRUE(delayer.delayFrame(third));

    std::weak_ptr<CMSampleBufferWrapper> const queued = first;
    first.reset();
    EXPECT_FALSE(queued.expired()) << "the delayer holds its frames";
    delayer.stopAndWait();
    EXPECT_TRUE(queued.expired()) << "stopping lets go of every queued frame";
    EXPECT_TRUE(delayer.isInStoppedState());
    EXPECT_TRUE(deliveries.all().empty());
}

TEST(VideoFrameDelayer, DeliversEachFrameAfterTheDelay)
{
    Deliveries deliveries;
    VideoFrameDelayer delayer(deliveries.callback(), 10);
    delayer.setVideoDelay(60ms);
    CaptureFrame first = makeCaptureFrame(1);
    CaptureFrame second = makeCaptureFrame(2);
    auto const queuedAt = Clock::now();
    ASSERT_TRUE(delayer.delayFrame(first));
    std::this_thread::sleep_for(20ms);
    auto const secondQueuedAt = Clock::now();
    ASSERT_TRUE(delayer.delayFrame(second));
    ASSERT_TRUE(deliveries.waitFor(2));
    auto const all = deliveries.all();
    EXPECT_EQ(all[0].frame, first);
    EXPECT_EQ(all[1].frame, second);
    EXPECT_GE(all[0].at - queuedAt, 60ms);
    EXPECT_GE(all[0].spent, 60ms) << "the time the frame actually waited";
    // Measured from each frame's own queueing: the gap between the two deliveries may shrink when the timer
    // thread is late for the first.
    EXPECT_GE(all[1].at - secondQueuedAt, 60ms) << "each frame keeps its own due time";
    EXPECT_GE(all[1].spent, 60ms);
    std::this_thread::sleep_for(30ms);
    delayer.stopAndWait();
    EXPECT_EQ(deliveries.all().size(), 2u);
}

TEST(VideoFrameDelayer, QueuedFramesFollowADelayChange)
{
    Deliveries deliveries;
    VideoFrameDelayer delayer(deliveries.callback(), 10);

    delayer.setVideoDelay(600ms);
    CaptureFrame frame = makeCaptureFrame(1);
    auto const queuedAt = Clock::now();
    ASSERT_TRUE(delayer.delayFrame(frame));
    delayer.setVideoDelay(100ms);
    ASSERT_TRUE(deliveries.waitFor(1));
    auto delivered = deliveries.all().back();
    EXPECT_GE(delivered.at - queuedAt, 100ms);
    EXPECT_LT(delivered.at - queuedAt, 550ms) << "the frame came out on the new delay, not the old one";
    EXPECT_GE(delivered.spent, 100ms);
    EXPECT_LT(delivered.spent, 550ms);

    // Queued on a delay long enough that no pause of a loaded machine before the change lets it run out.
    delayer.setVideoDelay(300ms);
    frame = makeCaptureFrame(2);
    auto const secondQueuedAt = Clock::now();
    ASSERT_TRUE(delayer.delayFrame(frame));
    delayer.setVideoDelay(600ms);
    ASSERT_TRUE(deliveries.waitFor(2));
    delivered = deliveries.all().back();
    EXPECT_GE(delivered.at - secondQueuedAt, 600ms) << "a longer delay holds a queued frame longer too";
    EXPECT_GE(delivered.spent, 600ms);
}

TEST(VideoFrameDelayer, FramesDueWhileTheCallbackRunsAreDropped)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    std::vector<int> seen;
    VideoFrameDelayer delayer(
        [&](CaptureFrame const& frame, std::chrono::milliseconds) {
            std::unique_lock<std::mutex> lock(mutex);
            seen.push_back(int(frame->startTimestamp().count()));
            changed.notify_all();
            if (seen.size() == 1) {
                changed.wait(lock, [&] { return release; });
            }
        },
        10);
    delayer.setVideoDelay(20ms);
    CaptureFrame first = makeCaptureFrame(30);
    ASSERT_TRUE(delayer.delayFrame(first));
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, kPatience, [&] { return !seen.empty(); }));
    }
    // Queued while the first frame's callback is still busy; due long before it returns.
    CaptureFrame late1 = makeCaptureFrame(60);
    CaptureFrame late2 = makeCaptureFrame(90);
    ASSERT_TRUE(delayer.delayFrame(late1));
    ASSERT_TRUE(delayer.delayFrame(late2));
    std::weak_ptr<CMSampleBufferWrapper> const lateHeld = late1;
    late1.reset();
    std::this_thread::sleep_for(80ms);
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
        changed.notify_all();
    }
    // A frame queued once the slow callback is over still comes through. Over means the delayer has let go of
    // the late frames: a fixed pause would not do, as a timer thread late to wake would find the next frame due
    // too and drop it with them.
    auto const deadline = Clock::now() + kPatience;
    while (!lateHeld.expired() && Clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    CaptureFrame next = makeCaptureFrame(120);
    ASSERT_TRUE(delayer.delayFrame(next));
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, kPatience, [&] { return seen.size() >= 2; }));
        EXPECT_EQ(seen, (std::vector<int>{1000, 4000}));
    }
    EXPECT_TRUE(lateHeld.expired()) << "a dropped frame is let go";
}

TEST(VideoFrameDelayer, StopAndWaitWaitsForTheRunningCallbackAndRefusesFramesMeanwhile)
{
    std::atomic<bool> inCallback{false};
    std::atomic<bool> release{false};
    std::atomic<int> calls{0};
    VideoFrameDelayer delayer(
        [&](CaptureFrame const&, std::chrono::milliseconds) {
            calls.fetch_add(1);
            inCallback.store(true);
            while (!release.load()) {
                std::this_thread::sleep_for(1ms);
            }
            inCallback.store(false);
        },
        10);
    delayer.setVideoDelay(5ms);
    CaptureFrame frame = makeCaptureFrame(1);
    ASSERT_TRUE(delayer.delayFrame(frame));
    auto const deadline = Clock::now() + kPatience;
    while (!inCallback.load() && Clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(inCallback.load());

    std::atomic<bool> stopReturned{false};
    std::atomic<bool> callbackRunningAtReturn{true};
    std::thread stopper([&] {
        delayer.stopAndWait();
        callbackRunningAtReturn.store(inCallback.load());
        stopReturned.store(true);
    });
    // Once the stopper is tearing the timer down, frames are refused.
    bool refused = false;
    while (!refused && Clock::now() < deadline) {
        CaptureFrame extra = makeCaptureFrame(2);
        refused = !delayer.delayFrame(extra);
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(refused);
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(stopReturned.load()) << "stopAndWait returned while the callback was still running";
    release.store(true);
    stopper.join();
    EXPECT_FALSE(callbackRunningAtReturn.load());
    EXPECT_TRUE(delayer.isInStoppedState());
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(calls.load(), 1) << "the frames queued before the stop never came";
}

TEST(VideoFrameDelayer, StoppedFromItsOwnCallbackAndStartedAgain)
{
    Deliveries deliveries;
    auto record = deliveries.callback();
    std::unique_ptr<VideoFrameDelayer> delayer;
    delayer = std::make_unique<VideoFrameDelayer>(
        [&](CaptureFrame const& frame, std::chrono::milliseconds spent) {
            if (deliveries.all().empty()) {
                delayer->stopAndWait(); // must not wait for itself
            }
            record(frame, spent);
        },
        10);
    // Long enough that the second frame is surely queued before the first comes out, even on a loaded machine.
    delayer->setVideoDelay(150ms);
    CaptureFrame first = makeCaptureFrame(1);
    CaptureFrame dropped = makeCaptureFrame(2);
    ASSERT_TRUE(delayer->delayFrame(first));
    std::this_thread::sleep_for(2ms);
    ASSERT_TRUE(delayer->delayFrame(dropped));
    ASSERT_TRUE(deliveries.waitFor(1));
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(deliveries.all().size(), 1u) << "the stop dropped the second frame";
    EXPECT_TRUE(delayer->isInStoppedState());

    // A later frame makes a new timer.
    CaptureFrame again = makeCaptureFrame(3);
    ASSERT_TRUE(delayer->delayFrame(again));
    ASSERT_TRUE(deliveries.waitFor(2));
    EXPECT_EQ(deliveries.all().back().frame, again);
    delayer.reset();
}

TEST(VideoFrameDelayer, NeedsACallback)
{
    EXPECT_THROW(VideoFrameDelayer(VideoFrameDelayer::Callback(), 3), std::invalid_argument);
}

} // namespace
