#include "libcore/media/video_frame_delayer_timer.h"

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

using core::media::VideoFrameDelayerTimer;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using media_test::kPatience;

namespace {

// Counts firings and lets the test wait for the next one.
class Firings
{
public:
    void fired()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_count;
        m_last = Clock::now();
        m_changed.notify_all();
    }
    bool waitFor(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kPatience, [&] { return m_count >= count; });
    }
    int count() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_count;
    }
    Clock::time_point last() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_last;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count = 0;
    Clock::time_point m_last;
};

TEST(VideoFrameDelayerTimer, FiresOnceAfterTheDelay)
{
    Firings firings;
    VideoFrameDelayerTimer timer([&] { firings.fired(); });
    EXPECT_FALSE(timer.isArmed());
    // Long enough that the timer is still armed when the next line looks, however loaded the machine.
    auto const armedAt = Clock::now();
    timer.arm(300ms);
    EXPECT_TRUE(timer.isArmed());
    ASSERT_TRUE(firings.waitFor(1));
    EXPECT_GE(firings.last() - armedAt, 300ms);
    EXPECT_FALSE(timer.isArmed());
    std::this_thread::sleep_for(80ms);
    EXPECT_EQ(firings.count(), 1) << "one shot";

    timer.arm(-5ms);
    ASSERT_TRUE(firings.waitFor(2)) << "a negative delay fires at once";
}

TEST(VideoFrameDelayerTimer, ArmingAgainMovesTheFiringAndDisarmingForgetsIt)
{
    Firings firings;
    VideoFrameDelayerTimer timer([&] { firings.fired(); });
    // The first delays are long enough that no pause of a loaded machine between two calls lets them run out.
    auto const armedAt = Clock::now();
    timer.arm(300ms);
    timer.arm(600ms);
    ASSERT_TRUE(firings.waitFor(1));
    EXPECT_GE(firings.last() - armedAt, 600ms);

    timer.arm(300ms);
    timer.disarm();
    EXPECT_FALSE(timer.isArmed());
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(firings.count(), 1);
}

TEST(VideoFrameDelayerTimer, CancelWaitsForTheRunningHandlerAndEndsTheTimer)
{
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    std::atomic<int> runs{0};
    VideoFrameDelayerTimer timer([&] {
        runs.fetch_add(1);
        started.store(true);
        std::this_thread::sleep_for(100ms);
        finished.store(true);
    });
    timer.arm(0ms);
    auto const deadline = Clock::now() + kPatience;
    while (!started.load() && Clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(started.load());

    // Two cancels at once: neither may return while the handler runs.
    std::atomic<bool> otherSawFinished{false};
    std::thread other([&] {
        timer.cancelAndWait();
        otherSawFinished.store(finished.load());
    });
    timer.cancelAndWait();
    EXPECT_TRUE(finished.load());
    other.join();
    EXPECT_TRUE(otherSawFinished.load());
    EXPECT_TRUE(timer.isCancelled());

    timer.arm(0ms);
    EXPECT_FALSE(timer.isArmed()) << "a cancelled timer stays cancelled";
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(runs.load(), 1);
}

TEST(VideoFrameDelayerTimer, CancelBeforeFirstUseAndFromTheHandlerItself)
{
    Firings never;
    VideoFrameDelayerTimer unused([&] { never.fired(); });
    unused.cancelAndWait();
    unused.cancelAndWait();
    EXPECT_EQ(never.count(), 0);

    Firings firings;
    std::unique_ptr<VideoFrameDelayerTimer> timer;
    timer = std::make_unique<VideoFrameDelayerTimer>([&] {
        EXPECT_TRUE(timer->isHandlerThread());
        timer->cancelAndWait(); // must not wait for itself
        timer->arm(0ms);        // ignored: cancelled
        firings.fired();
    });
    EXPECT_FALSE(timer->isHandlerThread());
    timer->arm(0ms);
    ASSERT_TRUE(firings.waitFor(1));
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(firings.count(), 1);
    timer.reset();
}

TEST(VideoFrameDelayerTimer, DestroyedFromItsOwnHandler)
{
    Firings firings;
    // As an owner torn down from its own callback does.
    std::unique_ptr<VideoFrameDelayerTimer> owner;
    owner = std::make_unique<VideoFrameDelayerTimer>([&] {
        owner.reset();
        firings.fired();
    });
    owner->arm(0ms);
    ASSERT_TRUE(firings.waitFor(1));
}

TEST(VideoFrameDelayerTimer, HandlerErrorsAreContained)
{
    Firings firings;
    VideoFrameDelayerTimer timer([&] {
        firings.fired();
        if (firings.count() == 1) {
            throw std::runtime_error("handler failed");
        }
    });
    timer.arm(0ms);
    ASSERT_TRUE(firings.waitFor(1));
    timer.arm(0ms);
    ASSERT_TRUE(firings.waitFor(2)) << "the worker survives a throwing handler";

    EXPECT_THROW(VideoFrameDelayerTimer(std::function<void()>()), std::invalid_argument);
}

} // namespace
