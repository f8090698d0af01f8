#include "libcore/audio/microphone/mixer.h"

#include "tests/libcore/audio/effects/signal_tools.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace noise_suppressor_test {

using core::audio::microphone::NoiseSuppressor;

constexpr unsigned int kFrames = 882;
constexpr std::size_t kSeconds = 4;

double decibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// White noise of the given RMS level in dBFS on one channel, reproducible.
std::vector<float> whiteNoise(std::size_t frames, double levelDb, unsigned int seed)
{
    std::mt19937 generator(seed);
    std::normal_distribution<float> normal(0.0f, float(std::pow(10.0, levelDb / 20.0)));
    std::vector<float> out(frames);
    for (float& v : out)
        v = normal(generator);
    return out;
}

std::vector<float> tone(double frequency, std::size_t frames, double amplitude)
{
    return signal_tools::channel(signal_tools::stereoTone(frequency, frames, amplitude), 0);
}

std::vector<float> sum(std::vector<float> a, std::vector<float> const& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] += b[i];
    return a;
}

std::vector<float> interleave(std::vector<float> const& left, std::vector<float> const& right)
{
    std::vector<float> out(2 * left.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
    return out;
}

// The stereo signal through the suppressor in the mixer's blocks.
std::vector<float> suppress(NoiseSuppressor& suppressor, std::vector<float> signal, int level)
{
    for (std::size_t at = 0; at + 2 * kFrames <= signal.size(); at += 2 * kFrames)
        suppressor.process(signal.data() + at, kFrames, level);
    return signal;
}

// The last second of one channel, when the suppressor has learnt the noise.
std::vector<float> lastSecond(std::vector<float> const& stereo, std::size_t which)
{
    std::vector<float> const one = signal_tools::channel(stereo, which);
    return std::vector<float>(one.end() - 44100, one.end());
}

std::size_t const kLength = kSeconds * 44100 / kFrames * kFrames;

TEST(NoiseSuppressor, LowersAWhiteNoiseFloorByTenDecibels)
{
    for (int const level : {-30, -50}) {
        SCOPED_TRACE(level);
        NoiseSuppressor suppressor;
        std::vector<float> const noise = interleave(whiteNoise(kLength, -30.0, 1), whiteNoise(kLength, -30.0, 2));
        std::vector<float> const output = suppress(suppressor, noise, level);
        EXPECT_TRUE(suppressor.isActive());
        for (std::size_t which : {0u, 1u}) {
            double const before = signal_tools::rms(lastSecond(noise, which));
            double const after = signal_tools::rms(lastSecond(output, which));
            EXPECT_LE(decibels(after / before), -10.0) << "channel " << which;
        }
    }
}

// A voice comes and goes; a tone held for seconds would be learnt as noise like any steady sound. So the tone here
// sounds for 200 ms of every 500, over the noise floor, and is measured in the middle of its last burst.
constexpr std::size_t kPeriod = 22050;
constexpr std::size_t kBurst = 8820;

std::vector<float> bursts(std::size_t frames, double amplitude)
{
    std::vector<float> out = tone(1000.0, frames, amplitude);
    for (std::size_t i = 0; i < frames; ++i) {
        if (i % kPeriod >= kBurst)
            out[i] = 0.0f;
    }
    return out;
}

// The middle 100 ms of the last burst of one channel.
std::vector<float> lastBurst(std::vector<float> const& stereo, std::size_t which)
{
    std::vector<float> const one = signal_tools::channel(stereo, which);
    std::size_t const start = (one.size() - kBurst) / kPeriod * kPeriod + 2205;
    return std::vector<float>(one.begin() + long(start), one.begin() + long(start + 4410));
}

TEST(NoiseSuppressor, KeepsAToneOverTheNoiseWithinThreeDecibels)
{
    NoiseSuppressor suppressor;
    std::vector<float> const left = sum(bursts(kLength, 0.25), whiteNoise(kLength, -30.0, 3));
    std::vector<float> const right = sum(bursts(kLength, 0.25), whiteNoise(kLength, -30.0, 4));
    std::vector<float> const input = interleave(left, right);
    std::vector<float> const output = suppress(suppressor, input, -30);
    for (std::size_t which : {0u, 1u}) {
        double const before = signal_tools::magnitudeAt(lastBurst(input, which), 1000.0);
        double const after = signal_tools::magnitudeAt(lastBurst(output, which), 1000.0);
        EXPECT_NEAR(decibels(after / before), 0.0, 3.0) << "channel " << which;
    }
}

// Each channel has its own preprocessor: a tone on the left, over a noise floor, leaves the silent right silent.
TEST(NoiseSuppressor, ALeftOnlyToneStaysLeft)
{
    NoiseSuppressor suppressor;
    std::vector<float> const left = sum(bursts(kLength, 0.25), whiteNoise(kLength, -30.0, 5));
    std::vector<float> const input = interleave(left, std::vector<float>(kLength, 0.0f));
    std::vector<float> const output = suppress(suppressor, input, -30);
    double const kept = signal_tools::magnitudeAt(lastBurst(output, 0), 1000.0);
    EXPECT_NEAR(decibels(kept / 0.25), 0.0, 3.0);
    EXPECT_LT(signal_tools::rms(signal_tools::channel(output, 1)), 1.0 / 32767.0);
}

// At 0 dB the suppressor leaves the noise as it is; a preprocessor made anew after a reset must be given that level
// again rather than run at the library's own default, which suppresses.
TEST(NoiseSuppressor, AfterAResetTheNewPreprocessorGetsTheLevel)
{
    NoiseSuppressor suppressor;
    std::vector<float> const noise = interleave(whiteNoise(kLength, -30.0, 6), whiteNoise(kLength, -30.0, 7));
    double const before = signal_tools::rms(lastSecond(noise, 0));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::vector<float> const output = suppress(suppressor, noise, 0);
        EXPECT_NEAR(decibels(signal_tools::rms(lastSecond(output, 0)) / before), 0.0, 3.0);
        suppressor.reset();
        EXPECT_FALSE(suppressor.isActive());
    }
    // The strongest level, on the same kind of preprocessor, does suppress.
    std::vector<float> const strong = suppress(suppressor, noise, -50);
    EXPECT_LE(decibels(signal_tools::rms(lastSecond(strong, 0)) / before), -10.0);
}

// Another block size makes new preprocessors for it rather than running the old ones on the wrong length.
TEST(NoiseSuppressor, ABlockOfAnotherSizeIsSuppressedToo)
{
    NoiseSuppressor suppressor;
    std::vector<float> noise = interleave(whiteNoise(kLength, -30.0, 8), whiteNoise(kLength, -30.0, 9));
    double const before = signal_tools::rms(lastSecond(noise, 0));
    suppress(suppressor, noise, -50);
    unsigned int const other = 441;
    for (std::size_t at = 0; at + 2 * other <= noise.size(); at += 2 * other)
        suppressor.process(noise.data() + at, other, -50);
    EXPECT_LE(decibels(signal_tools::rms(lastSecond(noise, 0)) / before), -10.0);
}

} // namespace noise_suppressor_test

VZ_USE_TEST_MAIN(core_application);
