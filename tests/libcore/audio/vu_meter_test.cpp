#include "libcore/audio/vu_meter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using core::audio::VUMeter;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// A block of interleaved stereo with one value per sample.
std::vector<float> block(float value, unsigned frames = 64)
{
    return std::vector<float>(2 * frames, value);
}

TEST(VUMeterScale, PeakToLevel)
{
    struct Case
    {
        float peak;
        double level;
    };
    double const half = (20.0 * std::log10(0.5) + 48.0) / 48.0;
    Case const cases[] = {
        {1.0f, 1.0},  {2.0f, 1.0},                                // above full scale
        {0.5f, half}, {float(std::pow(10.0, -48.0 / 20.0)), 0.0}, // the floor
        {1e-4f, 0.0},                                             // below it
        {0.0f, 0.0},  {float(std::pow(10.0, -24.0 / 20.0)), 0.5},
    };
    EXPECT_NEAR(half, 0.8746, 1e-4);
    for (auto const& c : cases) {
        VUMeter meter;
        auto const now = VUMeter::Clock::now();
        auto const samples = block(c.peak);
        meter.updateLoudness(samples.data(), 64, 2, now);
        EXPECT_NEAR(meter.valueForTime(now), c.level, 1e-6) << c.peak;
    }
}

TEST(VUMeterScale, PeakIsTheLargestSignedValueOfTheWholeBlock)
{
    auto const now = VUMeter::Clock::now();
    {
        // All negative, however loud: silence.
        VUMeter meter;
        auto const samples = block(-1.0f);
        meter.updateLoudness(samples.data(), 64, 2, now);
        EXPECT_EQ(meter.valueForTime(now), 0.0);
    }
    {
        // The peak sits in the last sample of the right channel: every frame and channel is looked at.
        VUMeter meter;
        auto samples = block(-0.9f, 10);
        samples.back() = 0.5f;
        meter.updateLoudness(samples.data(), 10, 2, now);
        EXPECT_NEAR(meter.valueForTime(now), VUMeter::levelOfPeak(0.5f), 1e-9);
    }
    {
        // Only frames x channels samples are read: the loud sample after them does not count.
        VUMeter meter;
        std::vector<float> samples{0.25f, 0.25f, 1.0f};
        meter.updateLoudness(samples.data(), 1, 2, now);
        EXPECT_NEAR(meter.valueForTime(now), VUMeter::levelOfPeak(0.25f), 1e-9);
    }
    {
        // NaN samples are no peak.
        VUMeter meter;
        std::vector<float> samples{std::nanf(""), 0.5f};
        meter.updateLoudness(samples.data(), 1, 2, now);
        EXPECT_NEAR(meter.valueForTime(now), VUMeter::levelOfPeak(0.5f), 1e-9);
    }
}

TEST(VUMeterFall, APeakFallsLinearlyToZeroIn400Ms)
{
    VUMeter meter;
    auto const t0 = VUMeter::Clock::now();
    auto const samples = block(1.0f);
    meter.updateLoudness(samples.data(), 64, 2, t0);

    EXPECT_DOUBLE_EQ(meter.valueForTime(t0), 1.0);
    EXPECT_NEAR(meter.valueForTime(t0 + milliseconds(100)), 0.75, 1e-9);
    EXPECT_NEAR(meter.valueForTime(t0 + milliseconds(200)), 0.5, 1e-9);
    EXPECT_NEAR(meter.valueForTime(t0 + milliseconds(400)), 0.0, 1e-9);
    // Not clamped: the fall goes on below zero.
    EXPECT_NEAR(meter.valueForTime(t0 + milliseconds(600)), -0.5, 1e-9);
    EXPECT_GT(meter.valueForTime(t0 + nanoseconds(399'999'000)), 0.0);
}

TEST(VUMeterFall, CurrentLoudnessIsClampedToTheScale)
{
    VUMeter meter;
    EXPECT_EQ(meter.currentLoudness(), 0.0); // fresh

    auto const samples = block(1.0f);
    // A peak long ago reads 0, not a negative level.
    meter.updateLoudness(samples.data(), 64, 2, VUMeter::Clock::now() - milliseconds(1000));
    EXPECT_EQ(meter.currentLoudness(), 0.0);

    // A fresh peak of 1 reads close to 1 now (the time since the update is well under 40 ms).
    meter.updateLoudness(samples.data(), 64, 2);
    double const now = meter.currentLoudness();
    EXPECT_LE(now, 1.0);
    EXPECT_GT(now, 0.9);
}

TEST(VUMeterFall, LouderBlocksRiseAtOnceQuieterOnesWaitForTheFall)
{
    VUMeter meter;
    auto const t0 = VUMeter::Clock::now();
    auto const quiet = block(0.5f);
    auto const loud = block(1.0f);
    double const half = VUMeter::levelOfPeak(0.5f); // ~0.8746

    meter.updateLoudness(quiet.data(), 64, 2, t0);
    EXPECT_NEAR(meter.valueForTime(t0), half, 1e-9);

    // Louder, 10 ms later: the level jumps to 1 and the fall starts again from there.
    auto const t1 = t0 + milliseconds(10);
    meter.updateLoudness(loud.data(), 64, 2, t1);
    EXPECT_DOUBLE_EQ(meter.valueForTime(t1), 1.0);
    EXPECT_NEAR(meter.valueForTime(t1 + milliseconds(200)), 0.5, 1e-9);

    // Quieter while the fall is still above its level (at 40 ms the fall reads 0.9): left alone.
    auto const t2 = t1 + milliseconds(40);
    meter.updateLoudness(quiet.data(), 64, 2, t2);
    EXPECT_NEAR(meter.valueForTime(t2 + milliseconds(160)), 0.5, 1e-9) << "the quieter block replaced the peak";

    // Once the fall has gone below it (at 100 ms it reads 0.75), the quieter block sets the level with its time.
    auto const t3 = t1 + milliseconds(100);
    meter.updateLoudness(quiet.data(), 64, 2, t3);
    EXPECT_NEAR(meter.valueForTime(t3), half, 1e-9);
    EXPECT_NEAR(meter.valueForTime(t3 + milliseconds(200)), half / 2, 1e-9);

    // Silence never lowers the level.
    auto const silence = block(0.0f);
    meter.updateLoudness(silence.data(), 64, 2, t3 + milliseconds(1));
    EXPECT_NEAR(meter.valueForTime(t3), half, 1e-9);
}

TEST(VUMeterFall, NullSamplesAndEmptyBlocksChangeNothing)
{
    VUMeter meter;
    auto const t0 = VUMeter::Clock::now();
    auto const loud = block(1.0f);
    meter.updateLoudness(loud.data(), 64, 2, t0);
    meter.updateLoudness(nullptr, 64, 2, t0 + milliseconds(300));
    meter.updateLoudness(loud.data(), 0, 2, t0 + milliseconds(300));
    EXPECT_NEAR(meter.valueForTime(t0 + milliseconds(200)), 0.5, 1e-9);
}

} // namespace
