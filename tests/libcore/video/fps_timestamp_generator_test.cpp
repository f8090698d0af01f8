#include "libcore/video/fps_timestamp_generator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

using core::video::FPSTimestampGenerator;
using namespace std::chrono_literals;

namespace {

// A generator on a clock the test moves by hand.
struct ManualClockGenerator
{
    explicit ManualClockGenerator(bool absolute, std::chrono::nanoseconds start = 1000ms)
        : now(start), generator(absolute, [this] { return now; })
    {}

    std::int64_t at(std::chrono::nanoseconds time)
    {
        now = time;
        return generator.currentTimestamp();
    }

    std::chrono::nanoseconds now;
    FPSTimestampGenerator generator;
};

struct CadenceStep
{
    std::int64_t clockAdvance; // past the timestamp given out last
    std::int64_t expectedInterval;
};

struct CadenceCase
{
    char const* name;
    int fps;
    std::vector<CadenceStep> steps;
};

// Each case starts from a first timestamp at 1000 ms; the clock then runs the given amounts past the timestamp
// given out last, and the timestamps must follow the given intervals.
std::vector<CadenceCase> const cadenceCases = {
    {"30 fps follows 33, 33, 34 and lets a 40 ms gap through",
     30,
     {{31, 33}, {33, 33}, {33, 34}, {40, 40}, {33, 33}, {30, 34}}},
    {"30 fps corrects up to 5 ms, not the 6 of a fifth of its period", 30, {{38, 33}, {39, 39}, {29, 34}, {27, 27}}},
    {"15 fps follows 66, 67, 67", 15, {{66, 66}, {66, 67}, {68, 67}, {61, 66}, {60, 60}}},
    {"60 fps corrects 3 ms but not 4", 60, {{16, 16}, {16, 17}, {14, 17}, {20, 20}, {19, 17}, {14, 17}}},
    {"5 fps is capped at 5 ms too", 5, {{205, 200}, {206, 206}, {195, 200}}},
    {"25 fps", 25, {{41, 40}, {38, 40}, {45, 40}, {46, 46}}},
    {"20 fps", 20, {{52, 50}, {47, 50}}},
    {"10 fps", 10, {{103, 100}, {96, 100}}},
    {"24 fps has no cadence and passes everything", 24, {{41, 41}, {42, 42}, {43, 43}}},
    {"0 turns the correction off", 0, {{31, 31}, {34, 34}}},
    {"a negative rate turns it off as well", -30, {{31, 31}}},
};

} // namespace

TEST(FPSTimestampGenerator, FollowsTheCadenceWithinTheTolerance)
{
    for (CadenceCase const& c : cadenceCases) {
        SCOPED_TRACE(c.name);
        ManualClockGenerator g(true);
        g.generator.setTargetFPS(c.fps);
        std::int64_t last = g.at(1000ms);
        ASSERT_EQ(last, 1000);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            std::int64_t const given = g.at(std::chrono::milliseconds(last + c.steps[i].clockAdvance));
            EXPECT_EQ(given - last, c.steps[i].expectedInterval) << "step " << i;
            last = given;
        }
    }
}

TEST(FPSTimestampGenerator, AbsoluteTimestampsAreTheClockInWholeMilliseconds)
{
    ManualClockGenerator g(true, 0ns);
    EXPECT_EQ(g.at(5'000'999'999ns), 5000);
    EXPECT_EQ(g.at(5'033'000'001ns), 5033);
    EXPECT_EQ(g.at(5'033'999'999ns), 5033) << "the same millisecond twice";
}

TEST(FPSTimestampGenerator, RelativeTimestampsCountFromTheLastRestart)
{
    ManualClockGenerator g(false, 7000ms);
    EXPECT_EQ(g.at(7120ms), 120);
    EXPECT_EQ(g.at(7200ms), 200);
    g.now = 10'000ms;
    g.generator.restart();
    EXPECT_EQ(g.at(10'250ms), 250);
    EXPECT_EQ(g.at(10'250ms), 250);
}

TEST(FPSTimestampGenerator, RestartForgetsTheLastTimestampAndTheCadence)
{
    ManualClockGenerator g(true);
    g.generator.setTargetFPS(15);
    EXPECT_EQ(g.at(1000ms), 1000);
    EXPECT_EQ(g.at(1065ms), 1066) << "first cadence interval 66";

    // In absolute mode the first timestamp after a restart is the clock itself, uncorrected.
    g.generator.restart();
    EXPECT_EQ(g.at(2003ms), 2003);
    // The cadence starts again at its first interval, 66, not at the 67 that was due next.
    EXPECT_EQ(g.at(2070ms), 2069);
}

TEST(FPSTimestampGenerator, SettingTheRateStartsTheCadenceAgain)
{
    ManualClockGenerator g(true);
    g.generator.setTargetFPS(15);
    EXPECT_EQ(g.at(1000ms), 1000);
    EXPECT_EQ(g.at(1066ms), 1066); // interval 66 used up; 67 is due next
    g.generator.setTargetFPS(15);
    EXPECT_EQ(g.at(1133ms), 1132) << "back at 66";
}

TEST(FPSTimestampGenerator, AnUnchangedClockDoesNotUseUpACadenceInterval)
{
    ManualClockGenerator g(true);
    g.generator.setTargetFPS(15);
    EXPECT_EQ(g.at(1000ms), 1000);
    EXPECT_EQ(g.at(1000ms), 1000);
    EXPECT_EQ(g.at(1067ms), 1066) << "the first interval, 66, is still due";
}

TEST(FPSTimestampGenerator, RelativeModeCorrectsFromTheFirstFrame)
{
    // Relative mode has no first-timestamp exception: the time since the restart is itself measured against
    // the cadence.
    ManualClockGenerator g(false, 0ms);
    g.generator.setTargetFPS(30);
    EXPECT_EQ(g.at(31ms), 33);
    EXPECT_EQ(g.at(64ms), 66);
}

TEST(FPSTimestampGenerator, JitteryFramesLandExactlyOnTheCadenceWithoutDrift)
{
    // Frames due every 33.3 ms arrive up to 2 ms late or early. Every timestamp must lie on the exact cadence
    // (three frames per 100 ms), and never further from the clock than the jitter.
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> jitter(-2, 2);
    ManualClockGenerator g(true, 0ms);
    g.generator.setTargetFPS(30);
    std::int64_t const origin = 50'000;
    ASSERT_EQ(g.at(std::chrono::milliseconds(origin)), origin);
    std::int64_t const pattern[] = {33, 33, 34};
    std::int64_t due = origin;
    for (int frame = 0; frame < 3000; ++frame) {
        due += pattern[frame % 3];
        std::int64_t const clock = due + jitter(random);
        std::int64_t const given = g.at(std::chrono::milliseconds(clock));
        ASSERT_EQ(given, due) << "frame " << frame;
        ASSERT_LE(std::llabs(given - clock), 2);
    }
    EXPECT_EQ(due - origin, 100'000) << "3000 frames at 30 fps";
}

TEST(FPSTimestampGenerator, TheDefaultClockIsTheMonotonicClock)
{
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    using std::chrono::steady_clock;
    FPSTimestampGenerator absolute(true);
    auto const before = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    std::int64_t const given = absolute.currentTimestamp();
    auto const after = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    EXPECT_GE(given, before);
    EXPECT_LE(given, after);

    FPSTimestampGenerator relative(false);
    std::int64_t const sinceStart = relative.currentTimestamp();
    EXPECT_GE(sinceStart, 0);
    EXPECT_LT(sinceStart, 1000);
}
