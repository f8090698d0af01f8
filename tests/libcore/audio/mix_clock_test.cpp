#include "libcore/audio/mix_clock.h"

#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using core::audio::MixClock;

std::string const kLagStarts = "WARNING core audio lag: the playback device stood still for ";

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

TEST(MixClock, PullsInStepGetTheirOwnTimes)
{
    Pulls const run = pull(200, [](int i) { return 5000 + 20LL * i; });
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(run.stamps[i], 5000 + 20LL * i) << i;
    EXPECT_TRUE(run.warnings.empty());
}

// Each case: the steady clock at pull i, the pull from which on the stamps must be within `within` ms of the pull
// times, and the warnings. Every stamp comes after the one before.
TEST(MixClock, StampsFollowTheSteadyClockTable)
{
    struct Case
    {
        char const* name;
        std::function<long long(int)> steadyAt;
        int settledFrom;
        long long within;
        std::vector<std::string> warnings;
    };
    std::vector<Case> const cases = {
        // A device 851 ppm fast pulls 20 ms blocks every 19.983 ms: the count alone would run 510 ms ahead in ten
        // minutes.
        {"a fast device", [](int i) { return 5000 + (i * 19983LL) / 1000; }, 0, 2, {}},
        {"a slow device", [](int i) { return 5000 + (i * 20017LL) / 1000; }, 0, 2, {}},
        // The device fills its 100 ms buffer at once, then pulls a block each 20 ms: the stamps come back from the
        // count, which ran 80 ms ahead, to the pulls.
        {"a buffer filled at the start", [](int i) { return 5000 + (i < 5 ? 0 : 20LL * (i - 4)); }, 40, 1, {}},
        // Late pulls (every fifth by 15 ms, and a few by 60 ms) do not pull the stamps after them, once a second of
        // pulls has shown the pace.
        {"late pulls",
         [](int i) { return 5000 + 20LL * i + (i % 5 == 1 ? 15 : 0) + (i % 97 == 50 ? 60 : 0); },
         50,
         1,
         {}},
        // The device stands still for 300 ms: the stamps jump after it, and say so, and ten seconds later that it is
        // over.
        {"a stall",
         [](int i) { return 5000 + 20LL * i + (i >= 100 ? 300 : 0); },
         101,
         1,
         {kLagStarts + "300 ms, the block stamps jump after it",
          "INFO core audio lag is gone: 1 corrections, the largest 300 ms"}},
        // The device stands still every 1.28 s for 20 times, once of them for 450 ms: two records, not twenty.
        {"stalls again and again",
         [](int i) {
             long long stood = 0;
             for (int k = 0; k < 20 && 100 + 64 * k <= i; ++k)
                 stood += k == 7 ? 450 : 300;
             return 5000 + 20LL * i + stood;
         },
         100 + 64 * 19 + 1,
         1,
         {kLagStarts + "300 ms, the block stamps jump after it",
          "INFO core audio lag is gone: 20 corrections, the largest 450 ms"}},
        // 150 ms behind is no stall: the stamps catch up a few ms a block.
        {"a short stand-still", [](int i) { return 5000 + 20LL * i + (i >= 100 ? 150 : 0); }, 170, 1, {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Pulls const run = pull(30000, c.steadyAt);
        EXPECT_EQ(run.warnings, c.warnings);
        long long farthest = 0;
        for (int i = c.settledFrom; i < 30000; ++i) {
            // The earliest pull around i is what the stamps follow; a late pull is not the time of its block.
            long long const due = std::min({c.steadyAt(i), i + 1 < 30000 ? c.steadyAt(i + 1) - 20 : c.steadyAt(i),
                                            i > 0 ? c.steadyAt(i - 1) + 20 : c.steadyAt(i)});
            farthest = std::max(farthest, std::llabs(run.stamps[i] - due));
        }
        EXPECT_LE(farthest, c.within) << "the stamps left the steady clock";
        for (int i = 1; i < 30000; ++i) {
            long long const step = run.stamps[i] - run.stamps[i - 1];
            ASSERT_GE(step, 1) << "pull " << i;
        }
    }
}

} // namespace
