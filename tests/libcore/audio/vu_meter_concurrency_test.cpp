#include "libcore/audio/vu_meter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using core::audio::VUMeter;
using std::chrono::nanoseconds;

// The mixer's thread feeds the meter while the interface reads it. Every update is made to replace the record
// (each one is quieter, but later by more than the fall that takes), and the level and stamp of each are chosen so
// that a whole record, fallen to the common time `base`, reads exactly 1: a level of one update read with the
// stamp of another reads something else.
TEST(VUMeterThreads, ReadersNeverPairALevelWithAnotherUpdatesTime)
{
    VUMeter meter;
    auto const base = VUMeter::Clock::now() + std::chrono::hours(1);
    double const fall = double(VUMeter::kFallTime.count());

    constexpr int kUpdates = 20000;
    struct Update
    {
        float peak;
        VUMeter::Clock::time_point at;
    };
    std::vector<Update> updates;
    double previous = 2.0;
    for (int k = 0; k < kUpdates; ++k) {
        // Levels from 1 down towards 0.5.
        double const wanted = 1.0 - 0.5 * double(k) / kUpdates;
        float const peak = float(std::pow(10.0, (wanted * 48.0 - 48.0) / 20.0));
        double const level = VUMeter::levelOfPeak(peak);
        ASSERT_LT(level, previous);
        previous = level;
        // level x (1 + d / fall) = 1 at base, for the stamp base + d.
        auto const d = std::llround(fall * (1.0 / level - 1.0));
        updates.push_back({peak, base + nanoseconds(d)});
    }

    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (auto const& u : updates) {
            float const samples[2] = {u.peak, u.peak};
            meter.updateLoudness(samples, 1, 2, u.at);
        }
        done = true;
    });
    int torn = 0;
    int whole = 0;
    while (!done.load()) {
        double const value = meter.valueForTime(base);
        if (value == 0.0)
            continue; // the fresh meter's record, before the first update
        if (std::abs(value - 1.0) > 1e-6)
            ++torn;
        else
            ++whole;
    }
    writer.join();
    EXPECT_EQ(torn, 0) << "of " << torn + whole << " reads";
    // Every update replaced the one before: the last one is what is left.
    EXPECT_NEAR(meter.valueForTime(updates.back().at), VUMeter::levelOfPeak(updates.back().peak), 1e-12);
}

} // namespace
