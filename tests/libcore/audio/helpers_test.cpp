/*
 * Pins down the arithmetic of the audio helpers: conversion between 16-bit and float samples,
 * mixing, channel mapping, resampling, and duration and size sums. Most tests feed a small table
 * of values and compare the output with numbers worked out by hand, often with an extra element
 * past the end that must stay untouched. One test runs a generated 48 kHz stereo recording through
 * the conversion to a mono mix block and back, and measures the tones that remain. Exact
 * comparison is used where the values are exact in binary or copied unchanged, a tolerance
 * elsewhere.
 */
#include "libcore/audio/helpers.h"

#include "tests/support/wave_file.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace helpers = core::audio::helpers;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The divisor is 32767 on both sides of zero, so 32767 and -32767 map to exactly 1 and -1, while
// -32768 lands just below -1 and is let through.
TEST(AudioHelpers, CopyDividesEachShortBy32767)
{
    struct Case
    {
        short in;
        float out;
    } const cases[] = {
        {0, 0.0f},
        {32767, 1.0f},
        {-32767, -1.0f},
        {-32768, -32768.0f / 32767.0f},
        {1, 1.0f / 32767.0f},
        {-16384, -16384.0f / 32767.0f},
    };
    std::vector<short> source;
    for (Case const& c : cases) {
        source.push_back(c.in);
    }
    // Three stereo frames: every value of frames x channels is converted, none beyond.
    std::vector<float> destination(source.size() + 2, 42.0f);
    helpers::copy(destination.data(), source.data(), 3, 2);
    for (std::size_t i = 0; i < source.size(); ++i) {
        EXPECT_FLOAT_EQ(destination[i], cases[i].out) << cases[i].in;
    }
    // Three frames of two channels are six values, so indexes 6 and 7 still hold the filler.
    EXPECT_EQ(destination[6], 42.0f);
    EXPECT_EQ(destination[7], 42.0f);
}

TEST(AudioHelpers, CopyOfFloatsTakesFramesTimesChannelsAsTheyAre)
{
    std::vector<float> const source = {1.5f, -0.25f, 0.0f, 3.0f, 7.0f};
    std::vector<float> destination(5, 9.0f);
    // Two frames of two channels take four values; the 7 in the source must not arrive, and the
    // fifth 9 stays.
    helpers::copy(destination.data(), source.data(), 2, 2);
    EXPECT_EQ(destination, (std::vector<float>{1.5f, -0.25f, 0.0f, 3.0f, 9.0f}));
}

TEST(AudioHelpers, FillWritesFramesTimesChannels)
{
    std::vector<float> buffer(13, -1.0f);
    helpers::fill(buffer.data(), 4, 3, 0.25f);
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(buffer[i], 0.25f) << i;
    }
    EXPECT_EQ(buffer[12], -1.0f);
}

TEST(AudioHelpers, ScaleMultipliesFramesTimesChannelsAlsoInPlace)
{
    std::vector<float> const source = {1.0f, -0.5f, 0.25f, 2.0f, 7.0f};
    std::vector<float> destination(5, 9.0f);
    helpers::scale(source.data(), destination.data(), 2, 2, 1.5f);
    // The first four values are multiplied by 1.5; the fifth keeps its filler 9 because 2 x 2 ends
    // before it.
    std::vector<float> const expected = {1.5f, -0.75f, 0.375f, 3.0f, 9.0f};
    for (std::size_t i = 0; i < destination.size(); ++i) {
        EXPECT_FLOAT_EQ(destination[i], expected[i]) << i;
    }

    // A player scales its sound where it lies.
    std::vector<float> inPlace = source;
    helpers::scale(inPlace.data(), inPlace.data(), 5, 1, -2.0f);
    EXPECT_FLOAT_EQ(inPlace[0], -2.0f);
    EXPECT_FLOAT_EQ(inPlace[4], -14.0f);
}

TEST(AudioHelpers, CombineWeighsBothInputs)
{
    std::vector<float> const first = {1.0f, -1.0f, 0.5f, 0.0f};
    std::vector<float> const second = {0.0f, 1.0f, 0.5f, -2.0f};
    std::vector<float> output(5, 9.0f);
    // Each output is first x 0.75 + second x 0.25: the second value is -1 x 0.75 + 1 x 0.25 =
    // -0.5.
    helpers::combine(output.data(), first.data(), second.data(), 2, 2, 0.75f, 0.25f);
    std::vector<float> const expected = {0.75f, -0.5f, 0.5f, -0.5f, 9.0f};
    for (std::size_t i = 0; i < output.size(); ++i) {
        EXPECT_FLOAT_EQ(output[i], expected[i]) << i;
    }

    // A transition mixes into one of its inputs.
    std::vector<float> inPlace = first;
    // Output and first input may be the same memory, since each result needs only the values at
    // its own index: the last is 0 x 0.5 + -2 x 0.5 = -1.
    helpers::combine(inPlace.data(), inPlace.data(), second.data(), 4, 1, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(inPlace[0], 0.5f);
    EXPECT_FLOAT_EQ(inPlace[3], -1.0f);
}

TEST(AudioHelpers, NullBuffersAreRefusedOnlyWhenThereIsWork)
{
    float value = 0.0f;
    short sample = 1;
    // copy is overloaded on its pointer types, so a bare nullptr would not say which overload is
    // meant; the typed null and the casts below choose it.
    float* const noFloats = nullptr;
    EXPECT_THROW(helpers::copy(noFloats, &sample, 1, 1), std::invalid_argument);
    EXPECT_THROW(helpers::copy(&value, static_cast<short const*>(nullptr), 1, 1), std::invalid_argument);
    EXPECT_THROW(helpers::copy(noFloats, &value, 1, 1), std::invalid_argument);
    EXPECT_THROW(helpers::copy(&value, static_cast<float const*>(nullptr), 1, 1), std::invalid_argument);
    EXPECT_THROW(helpers::fill(nullptr, 1, 2, 0.0f), std::invalid_argument);
    EXPECT_THROW(helpers::scale(nullptr, &value, 1, 1, 1.0f), std::invalid_argument);
    EXPECT_THROW(helpers::scale(&value, nullptr, 1, 1, 1.0f), std::invalid_argument);
    EXPECT_THROW(helpers::combine(&value, nullptr, &value, 1, 1, 1.0f, 1.0f), std::invalid_argument);
    EXPECT_THROW(helpers::combine(&value, &value, nullptr, 1, 1, 1.0f, 1.0f), std::invalid_argument);
    EXPECT_THROW(helpers::combine(nullptr, &value, &value, 1, 1, 1.0f, 1.0f), std::invalid_argument);

    // With zero frames or zero channels there is nothing to read or write, so null is accepted.
    // The check for work therefore has to come before the check for null.
    EXPECT_NO_THROW(helpers::copy(noFloats, static_cast<short const*>(nullptr), 0, 2));
    EXPECT_NO_THROW(helpers::copy(noFloats, static_cast<float const*>(nullptr), 0, 2));
    EXPECT_NO_THROW(helpers::fill(nullptr, 5, 0, 1.0f));
    EXPECT_NO_THROW(helpers::scale(nullptr, nullptr, 0, 2, 1.0f));
    EXPECT_NO_THROW(helpers::combine(nullptr, nullptr, nullptr, 0, 0, 1.0f, 1.0f));
}

// The value is clamped to -1..1, multiplied by 32767 and truncated: 0.99999 x 32767 is about
// 32766.67 and gives 32766. Infinities must be clamped before the cast, because converting a float
// outside the range of the integer type is undefined. NaN passes through ordinary comparisons, so
// it needs its own way to 0.
TEST(AudioHelpers, FloatToShortScalesBy32767AndClampsSymmetrically)
{
    struct Case
    {
        float in;
        short out;
    } const cases[] = {
        {1.0f, 32767},
        {-1.0f, -32767},
        {1.5f, 32767},
        {-1.5f, -32767}, // clamped, never -32768
        {0.99999f, 32766},
        {-0.99999f, -32766},
        {0.5f, 16383},
        {-0.5f, -16383}, // truncated toward zero
        {0.0f, 0},
        {1.5f / 32767, 1},
        {-0.9f / 32767, 0},
        {std::numeric_limits<float>::infinity(), 32767},
        {-std::numeric_limits<float>::infinity(), -32767},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    std::vector<float> source;
    for (Case const& c : cases) {
        source.push_back(c.in);
    }
    // One extra value past frames x channels must stay as it was.
    source.push_back(0.5f);
    std::vector<short> destination(source.size(), 77);
    helpers::copy(destination.data(), source.data(), unsigned(source.size() - 1), 1);
    for (std::size_t i = 0; i + 1 < source.size(); ++i) {
        EXPECT_EQ(destination[i], cases[i].out) << "for " << cases[i].in;
    }
    EXPECT_EQ(destination.back(), 77);

    // There and back again through the same factor: full scale comes back exactly, -32768 comes back clamped, and
    // no value moves by more than the one step the truncation toward zero may take.
    std::vector<short> all;
    // The counter is an int because a short can never exceed 32767, and the loop would not end.
    // Index 0 holds -32768, index 1 holds -32767 and the last one 32767.
    for (int v = -32768; v <= 32767; ++v) {
        all.push_back(short(v));
    }
    std::vector<float> asFloat(all.size());
    std::vector<short> back(all.size());
    helpers::copy(asFloat.data(), all.data(), unsigned(all.size()), 1);
    helpers::copy(back.data(), asFloat.data(), unsigned(all.size()), 1);
    EXPECT_EQ(asFloat.back(), 1.0f);
    EXPECT_EQ(asFloat[1], -1.0f);
    EXPECT_LT(asFloat[0], -1.0f);
    EXPECT_EQ(back.back(), 32767);
    EXPECT_EQ(back[1], -32767);
    EXPECT_EQ(back[0], -32767);
    // Truncation may only move a value toward zero: 100 may come back as 100 or 99, and -100 as
    // -100 or -99. Index 0 is left out because it is clamped, which is checked above.
    for (std::size_t i = 1; i < all.size(); ++i) {
        int const step = all[i] - back[i];
        ASSERT_TRUE(step == 0 || (all[i] > 0 ? step == 1 : step == -1)) << all[i] << " came back as " << back[i];
    }
}

TEST(AudioHelpers, ZeroFramesOrChannelsLeaveTheDestinationAlone)
{
    std::vector<float> const a = {0.25f, 0.5f};
    std::vector<short> const s = {100, 200};
    // One buffer per channel, each with one channel and 4 bytes, the size of a single float. The
    // cast is there because the struct takes a pointer to non-const data.
    core::audio::AudioBuffer buffers[2] = {{1, 4, const_cast<float*>(&a[0])}, {1, 4, const_cast<float*>(&a[1])}};
    // The pairs make first the frames and then the channels zero, and the calls below put that
    // zero into the source's or the destination's counts in turn.
    for (auto [frames, channels] : {std::pair{0u, 2u}, std::pair{2u, 0u}}) {
        std::vector<float> f(4, 9.0f);
        std::vector<short> sh(4, 9);
        helpers::copy(sh.data(), a.data(), frames, channels);
        helpers::copy(sh.data(), s.data(), frames, channels);
        helpers::copy(f.data(), buffers, frames, channels);
        helpers::zero(f.data(), frames, channels);
        helpers::combine(f.data(), a.data(), a.data(), frames, channels);
        helpers::uncombine(f.data(), a.data(), a.data(), frames, channels);
        helpers::changeChannels(f.data(), channels, a.data(), 1, frames);
        // With channels at 0 the source has no channel to choose from while output frames are
        // still asked for. The helper must return before it takes a remainder by that count, as a
        // division by zero is undefined.
        helpers::changeChannels(f.data(), 1, a.data(), channels, frames);
        helpers::resample(f.data(), frames, a.data(), 1, channels);
        // With frames at 0 there is one output frame to fill but no input frame to interpolate
        // from or hold.
        helpers::resample(f.data(), 1, a.data(), frames, channels);
        helpers::convert(f.data(), frames, 2, s.data(), 1, channels);
        helpers::convert(f.data(), 1, channels, a.data(), frames, 2);
        helpers::convert(sh.data(), frames, channels, a.data(), 1, 2);
        helpers::convert(f.data(), frames, channels, buffers, 1, 2);
        EXPECT_EQ(f, std::vector<float>(4, 9.0f)) << frames << " frames, " << channels << " channels";
        EXPECT_EQ(sh, std::vector<short>(4, 9)) << frames << " frames, " << channels << " channels";
    }
    std::vector<float> f(4, 9.0f);
    helpers::makeChannelsEqual(f.data(), a.data(), 0);
    EXPECT_EQ(f, std::vector<float>(4, 9.0f));
}

TEST(AudioHelpers, MixingAddsTakesOutAndSumsChannels)
{
    std::vector<float> const voice = {0.5f, -0.25f, 0.75f, 1.0f};
    std::vector<float> const music = {0.75f, -0.5f, 0.5f, 0.25f};
    std::vector<float> mix(5, 9.0f);
    // Without weights, combine is a plain sum. The inputs are exact binary fractions, so whole
    // vectors can be compared for equality here and after the subtraction below.
    helpers::combine(mix.data(), voice.data(), music.data(), 2, 2);
    // The sum is not clipped: 0.75 + 0.5 and 1 + 0.25 go past full scale, and only the 16-bit edge clamps.
    EXPECT_EQ(mix, (std::vector<float>{1.25f, -0.75f, 1.25f, 1.25f, 9.0f}));
    std::vector<short> pcm(4);
    helpers::copy(pcm.data(), mix.data(), 2, 2);
    // 1.25 is clamped to 32767, and -0.75 x 32767 = -24575.25 is truncated to -24575.
    EXPECT_EQ(pcm, (std::vector<short>{32767, -24575, 32767, 32767}));

    // Taking the music back out of the mix, in place, leaves the voice.
    helpers::uncombine(mix.data(), mix.data(), music.data(), 2, 2);
    // Drops the filler so that the sizes match.
    mix.pop_back();
    EXPECT_EQ(mix, voice);

    // Both channels become the sum of the two, not their mean; also in place.
    std::vector<float> stereo = {0.5f, 0.5f, 0.25f, -0.75f, 7.0f};
    // In place, both channels have to be read before either is written: 0.5 + 0.5 gives 1 for
    // both, but a right channel summed after the left was overwritten would become 1.5.
    helpers::makeChannelsEqual(stereo.data(), stereo.data(), 2);
    EXPECT_EQ(stereo, (std::vector<float>{1.0f, 1.0f, -0.5f, -0.5f, 7.0f}));
}

TEST(AudioHelpers, ChangeChannelsTakesChannelModuloTheSourceCount)
{
    // Two frames: input channel c of frame f holds 10 f + c.
    struct Case
    {
        // Output channel c takes input channel c modulo this count: from 2 to 3 channels, the
        // third output is 2 mod 2 = 0, the left one again.
        unsigned in;
        unsigned out;
        std::vector<float> expected;
    } const cases[] = {
        {2, 1, {0, 10}},                      // left kept
        {1, 4, {0, 0, 0, 0, 10, 10, 10, 10}}, // repeated
        {2, 3, {0, 1, 0, 10, 11, 10}},        // left, right, left
        {3, 2, {0, 1, 10, 11}},               // the third dropped
        {2, 2, {0, 1, 10, 11}},               // a copy
    };
    for (Case const& c : cases) {
        std::vector<float> source;
        std::vector<short> shorts;
        for (unsigned f = 0; f < 2; ++f) {
            for (unsigned ch = 0; ch < c.in; ++ch) {
                source.push_back(float(10 * f + ch));
                shorts.push_back(short(10 * f + ch));
            }
        }
        std::vector<float> out(c.expected.size() + 1, -1.0f);
        helpers::changeChannels(out.data(), c.out, source.data(), c.in, 2);
        EXPECT_EQ(std::vector<float>(out.begin(), out.end() - 1), c.expected) << c.in << " -> " << c.out;
        EXPECT_EQ(out.back(), -1.0f);
        // The 16-bit overload runs on the same table; its results are widened to float only for
        // the comparison.
        std::vector<short> outShorts(c.expected.size());
        helpers::changeChannels(outShorts.data(), c.out, shorts.data(), c.in, 2);
        EXPECT_EQ(std::vector<float>(outShorts.begin(), outShorts.end()), c.expected) << c.in << " -> " << c.out;
    }
}

// Output frame i lies at input position x = i x input frames / output frames. From 3 to 6 frames,
// i = 3 gives x = 1.5 and the value 1.5; i = 5 gives x = 2.5, which has no right neighbour, so the
// last frame is repeated.
TEST(AudioHelpers, ResampleInterpolatesLinearlyAndHoldsTheLastFrame)
{
    struct Case
    {
        std::vector<float> in;
        std::vector<float> expected;
    } const cases[] = {
        {{0, 1, 2}, {0, 0.5f, 1, 1.5f, 2, 2}}, // up: the last input frame is held
        {{0, 1, 2, 3, 4, 5}, {0, 2, 4}},       // down: every other frame, no filtering
        {{4, 8}, {4, 5, 6, 7, 8, 8, 8, 8}},    // x = i / 8 x 2
        {{3}, {3, 3, 3}},                      // one frame
        {{1, 2, 3}, {1, 2, 3}},                // same length: a copy
    };
    for (Case const& c : cases) {
        std::vector<float> out(c.expected.size());
        helpers::resample(out.data(), unsigned(out.size()), c.in.data(), unsigned(c.in.size()), 1);
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_FLOAT_EQ(out[i], c.expected[i]) << c.in.size() << " -> " << out.size() << " at " << i;
        }
    }

    // Channels are interpolated apart; 16-bit results are truncated toward zero.
    std::vector<short> const stereo = {0, 0, 3, -3};
    std::vector<short> out(8);
    helpers::resample(out.data(), 4, stereo.data(), 2, 2);
    // Output frame 1 lies at x = 0.5, where the channels are 1.5 and -1.5; truncation gives 1 and
    // -1. Frame 3 lies at 1.5, past the last input frame, and repeats 3 and -3.
    EXPECT_EQ(out, (std::vector<short>{0, 0, 1, -1, 3, -3, 3, -3}));
}

// The magnitude of one frequency in a block, by a plain DFT sum.
double magnitudeAt(std::vector<float> const& block, double frequency, double rate)
{
    std::complex<double> sum;
    for (std::size_t n = 0; n < block.size(); ++n) {
        sum += double(block[n]) * std::polar(1.0, -2.0 * kPi * frequency * double(n) / rate);
    }
    // A sine of amplitude A sums to A x N / 2, so the factor 2 / N gives back the amplitude. This
    // holds when the block contains whole periods, as here: 1000 Hz has 20 periods in 20 ms and
    // 3000 Hz has 60, so neither leaks into the other. The block must not be empty.
    return std::abs(sum) * 2.0 / double(block.size());
}

TEST(AudioHelpers, ConvertsA48kStereoCaptureToOneMixBlockOfMonoFloat)
{
    // A capture at 48000 Hz: 1000 Hz at half scale on the left, 3000 Hz at full scale on the right.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString const path = dir.filePath("tones.wav");
    QString const script = QStringLiteral(R"(
import math, struct, sys, wave
w = wave.open(sys.argv[1], 'wb')
w.setnchannels(2); w.setsampwidth(2); w.setframerate(48000)
w.writeframes(b''.join(struct.pack('<hh', int(16383 * math.sin(2 * math.pi * 1000 * i / 48000)),
                                   int(32767 * math.sin(2 * math.pi * 3000 * i / 48000))) for i in range(960)))
w.close()
)");
    QProcess python;
    python.start("python3", {"-c", script, path});
    ASSERT_TRUE(python.waitForFinished(30000)) << python.errorString().toStdString();
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

    test_support::Wave const wave = test_support::readWave(path.toStdString());
    // Confirms the recording before it is used: the samples are interleaved, 960 for each of the
    // two channels.
    ASSERT_EQ(wave.channels, 2u);
    ASSERT_EQ(wave.rate, 48000u);
    ASSERT_EQ(wave.samples.size(), 2u * 960);

    // 20 ms of it becomes one block of the mix's length.
    std::vector<float> mono(883, 42.0f);
    // 960 frames at 48000 Hz and 882 at 44100 Hz both last 20 ms, so the pitch is kept. The 883rd
    // element guards the end and is removed before the measurement, which needs exactly 882
    // samples.
    helpers::convert(mono.data(), 882, 1, wave.samples.data(), 960, 2);
    EXPECT_EQ(mono[882], 42.0f);
    mono.pop_back();

    // The left channel was kept, not mixed: its tone sits at 1000 Hz in the 44100 Hz block (bin 20 of 882) with
    // its amplitude, and nothing of the right channel's 3000 Hz came along.
    EXPECT_NEAR(magnitudeAt(mono, 1000, 44100), 16383.0 / 32767, 0.01);
    // Averaging the channels would have left about 0.25 at 1000 Hz and 0.5 at 3000 Hz.
    EXPECT_LT(magnitudeAt(mono, 3000, 44100), 0.01);
    // Converted by 32767 and interpolated: output frame i sits at input frame i x 960 / 882.
    for (unsigned i : {0u, 1u, 100u, 441u, 881u}) {
        // Recomputes a few frames independently. Frame 441 falls exactly on input frame 480, while
        // frame 881 falls at about 958.91, between the last two. The index 2 x k picks the left
        // sample of an interleaved frame.
        double const x = double(i) / 882 * 960;
        auto const k = unsigned(x);
        double const s0 = wave.samples[2 * k] / 32767.0;
        double const s1 = wave.samples[2 * std::min(k + 1, 959u)] / 32767.0;
        EXPECT_NEAR(mono[i], (x - k) * (s1 - s0) + s0, 1e-6) << i;
    }

    // Back to 16-bit stereo at 48000 Hz, as playback wants it: both channels carry the left tone.
    std::vector<short> pcm(2 * 960);
    helpers::convert(pcm.data(), 960, 2, mono.data(), 882, 1);
    for (unsigned f = 0; f < 960; ++f) {
        // A mono source has only channel 0, so both outputs copy it and must be equal to the bit.
        ASSERT_EQ(pcm[2 * f], pcm[2 * f + 1]) << f;
    }
    std::vector<float> left(960);
    for (unsigned f = 0; f < 960; ++f) {
        left[f] = pcm[2 * f] / 32767.0f;
    }
    EXPECT_NEAR(magnitudeAt(left, 1000, 48000), 16383.0 / 32767, 0.01);
}

TEST(AudioHelpers, InterleavesOneBufferPerChannel)
{
    std::vector<float> const left = {0.1f, 0.2f, 0.3f};
    std::vector<float> const right = {-0.1f, -0.2f, -0.3f};
    // Twelve bytes are three 4-byte floats. Each channel has its own buffer, and copy weaves them
    // into left, right, left, right.
    core::audio::AudioBuffer const buffers[2] = {{1, 12, const_cast<float*>(left.data())},
                                                 {1, 12, const_cast<float*>(right.data())}};
    std::vector<float> out(7, 9.0f);
    helpers::copy(out.data(), buffers, 3, 2);
    EXPECT_EQ(out, (std::vector<float>{0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f, 9.0f}));

    // Through convert: to mono keeps the first buffer, at twice the length.
    std::vector<float> mono(6);
    helpers::convert(mono.data(), 6, 1, buffers, 3, 2);
    // Doubling three frames steps through the input by halves: 0.1, the midpoint 0.15, 0.2 and so
    // on; the sixth frame would lie at 2.5 and repeats 0.3.
    std::vector<float> const expected = {0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.3f};
    for (std::size_t i = 0; i < mono.size(); ++i) {
        EXPECT_FLOAT_EQ(mono[i], expected[i]) << i;
    }
}

TEST(AudioHelpers, DurationsAndSizesTruncate)
{
    using std::chrono::microseconds;
    using std::chrono::milliseconds;
    EXPECT_EQ(helpers::durToSamples(milliseconds(20), 44100), 882);
    EXPECT_EQ(helpers::durToSamples(milliseconds(1), 44100), 44);
    // 0.022675 s x 44100 is 999.97 and gives 999, not 1000. A negative duration gives a negative
    // count.
    EXPECT_EQ(helpers::durToSamples(microseconds(22675), 44100), 999);
    EXPECT_EQ(helpers::durToSamples(milliseconds(-20), 44100), -882);
    // A day of sound does not overflow.
    EXPECT_EQ(helpers::durToSamples(milliseconds(86'400'000), 44100), 3'810'240'000LL);
    EXPECT_EQ(helpers::samplesToMilliSecs(882, 44100), milliseconds(20));
    EXPECT_EQ(helpers::samplesToMilliSecs(881, 44100), milliseconds(19));
    // Four thousand million still fits an unsigned 32-bit count, but its product with 1000 does
    // not, so the calculation has to be done in a wider type.
    EXPECT_EQ(helpers::samplesToMilliSecs(4'000'000'000u, 44100), milliseconds(90'702'947));
    EXPECT_EQ(helpers::samplesToMicSecs(1, 44100), microseconds(22));
    EXPECT_EQ(helpers::samplesToMicSecs(4'000'000'000u, 44100), microseconds(90'702'947'845LL));
    EXPECT_EQ(helpers::samplesToBytes(882, sizeof(float), 2), 7056u);
    // The byte count passes 32 bits as well: 4,000,000,000 x 4 x 2.
    EXPECT_EQ(helpers::samplesToBytes(4'000'000'000u, 4, 2), 32'000'000'000ULL);
}

TEST(AudioHelpers, DetectVolumeIsTheLargestSignedValueOfOneChannel)
{
    std::vector<float> const allNegative(2 * 10, -0.8f);
    // The search starts from 0, so a channel with only negative samples reports 0 although it is
    // loud.
    EXPECT_EQ(helpers::detect_volume(allNegative.data(), 10, 2, 0), 0.0f);

    // Left 0.25, 0.5, -0.9; right -1, 0.75, 0.1: each channel on its own, the negative peak ignored.
    std::vector<float> const block = {0.25f, -1.0f, 0.5f, 0.75f, -0.9f, 0.1f, 2.0f};
    EXPECT_EQ(helpers::detect_volume(block.data(), 3, 2, 0), 0.5f);
    EXPECT_EQ(helpers::detect_volume(block.data(), 3, 2, 1), 0.75f);
    EXPECT_EQ(helpers::detect_volume(block.data(), 0, 2, 0), 0.0f);
}

} // namespace
