#include "libcore/misc/accurate_timers/blocking_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <limits>
#include <numeric>
#include <thread>
#include <vector>

namespace {

using core::misc::accurate_timers::BlockingTimer;
using Slices = std::vector<std::uint64_t>;

constexpr std::uint64_t kUs = 1000;
constexpr std::uint64_t kMs = 1000000;

// A host clock that moves only when the timer sleeps on it: each wait jumps to its deadline plus a chosen
// overshoot, and the lengths asked for are kept.
class ScriptedClock : public BlockingTimer::Clock
{
public:
    bool timebase(std::uint32_t& n, std::uint32_t& d) override
    {
        n = numerator;
        d = denominator;
        return timebaseReadable;
    }
    std::uint64_t now() override { return current; }
    bool waitUntil(std::uint64_t deadline) override
    {
        slices.push_back(deadline - current);
        current = std::max(current, deadline) + overshoot;
        return true;
    }

    std::uint32_t numerator = 1;
    std::uint32_t denominator = 1;
    bool timebaseReadable = true;
    std::uint64_t current = 1000000 * kMs; // a machine that has been up a while
    std::uint64_t overshoot = 0;
    Slices slices;
};

struct Scripted
{
    std::shared_ptr<ScriptedClock> clock = std::make_shared<ScriptedClock>();
    BlockingTimer timer{clock};

    // One frame: tick, let the frame's work take `work` nanoseconds, wait; gives the slices slept.
    Slices frame(std::uint64_t work = 0)
    {
        clock->slices.clear();
        EXPECT_TRUE(timer.tick());
        clock->current += work;
        EXPECT_TRUE(timer.waitTick());
        return clock->slices;
    }
};

std::uint64_t sum(Slices const& slices)
{
    return std::accumulate(slices.begin(), slices.end(), std::uint64_t(0));
}

// --- period from a frame rate -------------------------------------------------------------------------------------

struct RateCase
{
    int fps;
    std::uint64_t period; // ns
    std::uint64_t slept;  // what one idle frame sleeps: the period less a tail under 0.1 ms
};

class BlockingTimerRate : public ::testing::TestWithParam<RateCase>
{
};

TEST_P(BlockingTimerRate, PeriodIsOneSecondDividedByTheRate)
{
    Scripted s;
    s.timer.startWithFPS(GetParam().fps);
    Slices const slices = s.frame();
    EXPECT_EQ(sum(slices), GetParam().slept);
    for (std::uint64_t slice : slices) {
        EXPECT_LE(slice, 500 * kUs);
        EXPECT_GE(slice, 100 * kUs);
    }
    // With every wake-up on time the frame ends exactly at its period or, at most 0.1 ms early.
    EXPECT_LE(GetParam().period - sum(slices), 100 * kUs);
}

INSTANTIATE_TEST_SUITE_P(Rates, BlockingTimerRate,
                         ::testing::Values(RateCase{30, 33333333, 33333333}, RateCase{60, 16666666, 16666666},
                                           RateCase{25, 40000000, 40000000}, RateCase{1, 1000000000, 1000000000},
                                           RateCase{7, 142857142, 142857142},
                                           // 100,010 ns: the tail is one slice of exactly that
                                           RateCase{9999, 100010, 100010},
                                           // 99,990 ns: under 0.1 ms, no wait at all
                                           RateCase{10001, 99990, 0}, RateCase{1000000000, 1, 0},
                                           // nonsense rates: period 0
                                           RateCase{0, 0, 0}, RateCase{-1, 0, 0}, RateCase{-30, 0, 0},
                                           RateCase{INT_MIN, 0, 0}, RateCase{1000000001, 0, 0},
                                           RateCase{INT_MAX, 0, 0}));

// --- period in milliseconds ---------------------------------------------------------------------------------------

struct MillisecondsCase
{
    double milliseconds;
    std::uint64_t slept;
};

class BlockingTimerMilliseconds : public ::testing::TestWithParam<MillisecondsCase>
{
};

TEST_P(BlockingTimerMilliseconds, PeriodIsTruncatedToWholeNanoseconds)
{
    for (bool repeat : {true, false}) {
        Scripted s;
        EXPECT_TRUE(s.timer.start(GetParam().milliseconds, repeat));
        EXPECT_EQ(sum(s.frame()), GetParam().slept) << "repeat " << repeat;
    }
}

INSTANTIATE_TEST_SUITE_P(Periods, BlockingTimerMilliseconds,
                         ::testing::Values(MillisecondsCase{33.3333339, 33333333}, MillisecondsCase{2.5, 2500000},
                                           MillisecondsCase{0.1004, 100400}, MillisecondsCase{0.0999, 0},
                                           MillisecondsCase{0, 0}, MillisecondsCase{-5, 0},
                                           MillisecondsCase{std::nan(""), 0},
                                           MillisecondsCase{-std::numeric_limits<double>::infinity(), 0}));

// --- how one wait is cut into slices ------------------------------------------------------------------------------

struct SliceCase
{
    char const* name;
    int fps;             // used when not 0
    double milliseconds; // otherwise
    std::uint64_t work;  // ns between tick() and waitTick()
    std::uint64_t overshoot;
    Slices slices;
};

class BlockingTimerSlices : public ::testing::TestWithParam<SliceCase>
{
};

TEST_P(BlockingTimerSlices, SleepsInMeasuredSlices)
{
    SliceCase const& c = GetParam();
    Scripted s;
    s.clock->overshoot = c.overshoot;
    if (c.fps != 0) {
        s.timer.startWithFPS(c.fps);
    } else {
        s.timer.start(c.milliseconds);
    }
    EXPECT_EQ(s.frame(c.work), c.slices);
}

std::uint64_t const k30 = 33333333;

INSTANTIATE_TEST_SUITE_P(
    Plans, BlockingTimerSlices,
    ::testing::Values(
        SliceCase{"TailSliceShrinks", 0, 2.3, 0, 0, {500 * kUs, 500 * kUs, 500 * kUs, 500 * kUs, 300 * kUs}},
        SliceCase{"TailUnderTenthIsSkipped", 0, 2.05, 0, 0, {500 * kUs, 500 * kUs, 500 * kUs, 500 * kUs}},
        // 0.56, 1.12, 1.68 ms waited; the last 0.32 ms in one slice
        SliceCase{"OvershootCounts", 0, 2.0, 0, 60 * kUs, {500 * kUs, 500 * kUs, 500 * kUs, 320 * kUs}},
        // 0.52, 1.04 ms waited: 0.11 ms left is still slept
        SliceCase{"OvershootLeavesTenth", 0, 1.15, 0, 20 * kUs, {500 * kUs, 500 * kUs, 110 * kUs}},
        // 0.52, 1.04 ms waited: 0.06 ms left ends the wait early
        SliceCase{"OvershootLeavesLessThanTenth", 0, 1.1, 0, 20 * kUs, {500 * kUs, 500 * kUs}},
        SliceCase{"OvershootPastTheEnd", 0, 1.15, 0, 100 * kUs, {500 * kUs, 500 * kUs}},
        // the rule at 30 frames per second
        SliceCase{"ThirtyFpsTenthLeft", 30, 0, k30 - 100 * kUs, 0, {100 * kUs}},
        SliceCase{"ThirtyFpsJustUnderTenthLeft", 30, 0, k30 - 99999, 0, {}},
        SliceCase{"ThirtyFpsSliceAndTail", 30, 0, k30 - 600 * kUs, 0, {500 * kUs, 100 * kUs}},
        // a late frame is not made up
        SliceCase{"FrameTookThePeriod", 30, 0, k30, 0, {}}, SliceCase{"FrameRanLate", 30, 0, 3 * k30, 0, {}},
        SliceCase{"NegativeRate", -1, 0, 0, 0, {}}),
    [](auto const& info) { return std::string(info.param.name); });

// --- the frame start ----------------------------------------------------------------------------------------------

TEST(BlockingTimer, WaitTickRightAfterConstructionReturnsAtOnce)
{
    // The frame start is 0, so the whole uptime of the machine counts as elapsed.
    Scripted s;
    s.timer.startWithFPS(30);
    EXPECT_TRUE(s.timer.waitTick());
    EXPECT_TRUE(s.clock->slices.empty());

    BlockingTimer real;
    real.startWithFPS(1);
    auto const start = std::chrono::steady_clock::now();
    EXPECT_TRUE(real.waitTick());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST(BlockingTimer, NextPeriodCountsFromTheNextTick)
{
    Scripted s;
    s.timer.start(1.0);
    EXPECT_TRUE(s.frame(5 * kMs).empty());                // late
    EXPECT_EQ(s.frame(), (Slices{500 * kUs, 500 * kUs})); // a fresh, whole period
    // Without a new tick() the old frame start still holds: its period is over.
    s.clock->slices.clear();
    EXPECT_TRUE(s.timer.waitTick());
    EXPECT_TRUE(s.clock->slices.empty());
}

TEST(BlockingTimer, ClockBehindTheFrameStartCountsNothingAsElapsed)
{
    Scripted s;
    s.timer.start(1.0);
    s.timer.tick();
    s.clock->current -= 3 * kMs;
    s.timer.waitTick();
    EXPECT_EQ(s.clock->slices, (Slices{500 * kUs, 500 * kUs}));
}

TEST(BlockingTimer, NewPeriodTakesEffectAtTheNextWait)
{
    Scripted s;
    s.timer.startWithFPS(1000);
    EXPECT_EQ(sum(s.frame()), 1 * kMs);
    s.timer.startWithFPS(500);
    EXPECT_EQ(sum(s.frame()), 2 * kMs);
    s.timer.start(0.5);
    EXPECT_EQ(sum(s.frame()), 500 * kUs);
    s.timer.startWithFPS(0);
    EXPECT_EQ(sum(s.frame()), 0u);
}

// --- the timebase -------------------------------------------------------------------------------------------------

TEST(BlockingTimer, ConvertsBetweenTicksAndNanoseconds)
{
    // 125/3 ns per tick: 0.5 ms is 12,000 ticks, 0.2 ms is 4,800.
    auto clock = std::make_shared<ScriptedClock>();
    clock->numerator = 125;
    clock->denominator = 3;
    BlockingTimer timer(clock);
    timer.start(1.2);
    timer.tick();
    // 24,000 ticks of work are 1 ms: 0.2 ms remain.
    clock->current += 24000;
    timer.waitTick();
    EXPECT_EQ(clock->slices, (Slices{4800}));

    clock->slices.clear();
    timer.tick();
    timer.waitTick();
    EXPECT_EQ(clock->slices, (Slices{12000, 12000, 4800}));
}

TEST(BlockingTimer, ClockWithoutUsableTimebaseCountsNanoseconds)
{
    for (auto [readable, numerator, denominator] :
         {std::tuple{false, 125u, 3u}, std::tuple{true, 0u, 3u}, std::tuple{true, 125u, 0u}}) {
        auto clock = std::make_shared<ScriptedClock>();
        clock->timebaseReadable = readable;
        clock->numerator = numerator;
        clock->denominator = denominator;
        BlockingTimer timer(clock);
        timer.start(0.7);
        timer.tick();
        timer.waitTick();
        EXPECT_EQ(clock->slices, (Slices{500 * kUs, 200 * kUs})) << readable << " " << numerator << "/" << denominator;
    }
}

// --- on the machine's clock ---------------------------------------------------------------------------------------

// Loose bounds only: they must hold on a loaded two-core machine. Jitter is measured by bench/frame_clock_bench.
TEST(BlockingTimer, PacesFramesOnTheHostClock)
{
    BlockingTimer timer;
    timer.startWithFPS(100);
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(timer.tick());
        EXPECT_TRUE(timer.waitTick());
    }
    auto const elapsed = std::chrono::steady_clock::now() - start;
    // Each wait may end up to 0.1 ms early.
    EXPECT_GE(elapsed, std::chrono::microseconds(100000 - 10 * 100));
    EXPECT_LT(elapsed, std::chrono::milliseconds(2000));
}

TEST(BlockingTimer, LateFrameOnTheHostClockIsNotMadeUp)
{
    BlockingTimer timer;
    timer.startWithFPS(5); // 200 ms
    timer.tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    auto const start = std::chrono::steady_clock::now();
    timer.waitTick();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));

    auto const fresh = std::chrono::steady_clock::now();
    timer.tick();
    timer.waitTick();
    EXPECT_GE(std::chrono::steady_clock::now() - fresh, std::chrono::microseconds(200000 - 100));
}

TEST(BlockingTimer, PeriodMayChangeFromAnotherThreadWhileRunning)
{
    BlockingTimer timer;
    timer.startWithFPS(1000);
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread video([&] {
        while (!stop.load()) {
            timer.tick();
            timer.waitTick();
            frames.fetch_add(1);
        }
    });
    // The changes must come while frames run: on a loaded machine the video thread may not have started before
    // the 50 ms of changes are over.
    while (frames.load() == 0)
        std::this_thread::yield();
    int const rates[] = {2000, 0, 500, -3, 1000};
    for (int i = 0; i < 50; ++i) {
        timer.startWithFPS(rates[i % 5]);
        timer.start(0.25 * (i % 4));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    video.join();
    EXPECT_GT(frames.load(), 0);
}

// --- the idle wait ------------------------------------------------------------------------------------------------

using SteadyClock = std::chrono::steady_clock;

// One sleep to the end of the period on the steady clock: never a slice of the host clock, never early.
TEST(BlockingTimerIdle, SleepsOnceToTheEndOfThePeriodUnlessWoken)
{
    Scripted s;
    s.timer.start(30.0);
    s.timer.tick();
    auto const start = SteadyClock::now();
    EXPECT_FALSE(s.timer.waitTickOrWake());
    EXPECT_GE(SteadyClock::now() - start, std::chrono::milliseconds(30));
    EXPECT_TRUE(s.clock->slices.empty()) << "the idle wait must not sleep in slices";

    BlockingTimer real;
    real.start(40.0);
    real.tick();
    auto const realStart = SteadyClock::now();
    EXPECT_FALSE(real.waitTickOrWake());
    auto const took = SteadyClock::now() - realStart;
    EXPECT_GE(took, std::chrono::milliseconds(40));
    EXPECT_LT(took, std::chrono::milliseconds(1000));

    // Several periods: to the end of the last, counted from the tick.
    real.start(20.0);
    real.tick();
    auto const severalStart = SteadyClock::now();
    EXPECT_FALSE(real.waitTickOrWake(3));
    auto const several = SteadyClock::now() - severalStart;
    EXPECT_GE(several, std::chrono::milliseconds(60));
    EXPECT_LT(several, std::chrono::milliseconds(1000));

    // A period already over, or none at all, returns at once.
    for (double period : {1.0, 0.0}) {
        real.start(period);
        real.tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        auto const before = SteadyClock::now();
        EXPECT_FALSE(real.waitTickOrWake()) << period;
        EXPECT_LT(SteadyClock::now() - before, std::chrono::milliseconds(100)) << period;
    }
}

TEST(BlockingTimerIdle, WakeFromAnotherThreadEndsTheWaitAtOnce)
{
    BlockingTimer timer;
    timer.start(20000.0);
    for (int round = 0; round < 3; ++round) {
        timer.tick();
        std::atomic<bool> waiting{false};
        std::thread waker([&] {
            while (!waiting.load())
                std::this_thread::yield();
            // Most likely inside the wait by now; a wake-up just before it is kept, so either way it ends.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            timer.wake();
        });
        auto const start = SteadyClock::now();
        waiting = true;
        bool const woken = timer.waitTickOrWake();
        auto const took = SteadyClock::now() - start;
        waker.join();
        EXPECT_TRUE(woken) << "round " << round;
        EXPECT_LT(took, std::chrono::seconds(5)) << "round " << round << ": the wake-up did not end a 20 s wait";
    }
}

// A wake-up between two waits ends the next idle wait, once; the sliced wait neither takes it nor ends early for it.
TEST(BlockingTimerIdle, AWakeUpBeforeTheWaitIsKeptForTheNextIdleWaitOnly)
{
    Scripted s;
    s.timer.start(2.0);
    s.timer.wake();
    s.timer.wake();
    EXPECT_EQ(sum(s.frame()), 2 * kMs) << "the sliced wait runs its whole period";

    s.timer.tick();
    auto const start = SteadyClock::now();
    EXPECT_TRUE(s.timer.waitTickOrWake());
    s.timer.tick();
    EXPECT_FALSE(s.timer.waitTickOrWake()) << "two wake-ups before a wait count as one";
    EXPECT_GE(SteadyClock::now() - start, std::chrono::milliseconds(2));
}

} // namespace
