#include "libcore/audio/mix_clock.h"

#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using core::audio::MixClock;

struct Pulls
{
    std::vector<long long> stamps;
    std::vector<std::string> warnings;
};

// Pulls blocks of 882 frames; before pull i the steady clock reads steadyAt(i).
Pulls pull(int count, std::function<long long(int)> const& steadyAt)
{
    Pulls result;
    long long now = 0;
    auto const records = test_support::recordsLoggedBy([&] {
        MixClock clock([&now] { return now; });
        for (int i = 0; i < count; ++i) {
            now = steadyAt(i);
            result.stamps.push_back(clock.beginBlock());
            clock.endBlock(882);
        }
    });
    for (auto const& record : records)
        if (record.module == "audio")
            result.warnings.push_back(record.level + " " + record.text);
    return result;
}

// The steady clock ticks 20 ms a block from 5000 ms; from pull 10 on it is `offset` ms off that, except at the
// pulls listed in `inStep`.
std::function<long long(int)> offBy(long long offset, std::vector<int> inStep = {})
{
    return [=](int i) {
        for (int j : inStep)
            if (i == j)
                return 5000 + 20LL * i;
        return 5000 + 20LL * i + (i >= 10 ? offset : 0);
    };
}

TEST(MixClock, BlocksAreTwentyMillisecondsApartFromTheFirstPull)
{
    Pulls const run = pull(200, offBy(0));
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(run.stamps[i], 5000 + 20LL * i) << i;
    EXPECT_TRUE(run.warnings.empty());
}

// The first check is due at pull 50 (1000 ms of blocks after the first); a difference that holds for 20 checks in a
// row is acted on at the 20th, pull 69.
TEST(MixClock, LagTable)
{
    struct Case
    {
        char const* name;
        long long offset;
        std::vector<int> inStep;
        int pulls;
        std::vector<std::string> warnings;
        bool movesToSteadyClock;
    };
    std::vector<Case> const cases = {
        {"steady clock 40 ms ahead: warned, the blocks jump to it",
         40,
         {},
         100,
         {"WARNING Warning: core audio lag: -40"},
         true},
        {"blocks 40 ms ahead: warned, never moved back", -40, {}, 100, {"WARNING Warning: core audio lag: 40"}, false},
        {"29 ms off is in step", 29, {}, 300, {}, false},
        {"29 ms the other way is in step", -29, {}, 300, {}, false},
        {"30 ms off is not", 30, {}, 100, {"WARNING Warning: core audio lag: -30"}, true},
        // One block in step at pull 60 ends the run of checks; the next is due 1000 ms later, at pull 110, and would
        // act at pull 129.
        {"one block in step resets the count", 40, {60}, 125, {}, false},
        {"and the next run still acts", 40, {60}, 140, {"WARNING Warning: core audio lag: -40"}, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const steadyAt = offBy(c.offset, c.inStep);
        Pulls const run = pull(c.pulls, steadyAt);
        EXPECT_EQ(run.warnings, c.warnings);
        int const actedAt = c.inStep.empty() ? 69 : 129;
        for (int i = 0; i < c.pulls; ++i) {
            long long const expected =
                c.movesToSteadyClock && i >= actedAt ? steadyAt(actedAt) + 20LL * (i - actedAt) : 5000 + 20LL * i;
            ASSERT_EQ(run.stamps[i], expected) << "pull " << i;
        }
    }
}

TEST(MixClock, ThirtyTwoBitDifferenceAcrossTheWrap)
{
    // The steady clock sits just past a 2^32 boundary while the blocks are just before it: the difference is still
    // the small one, not four billion.
    long long const base = (1LL << 32) - 1500;
    Pulls const run = pull(100, [&](int i) { return base + 20LL * i + (i >= 10 ? 40 : 0); });
    ASSERT_EQ(run.warnings, std::vector<std::string>{"WARNING Warning: core audio lag: -40"});
    EXPECT_EQ(run.stamps[69], base + 20LL * 69 + 40);
}

} // namespace
