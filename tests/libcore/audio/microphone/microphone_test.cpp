#include "libcore/audio/microphone/microphone.h"

#include "tests/libcore/audio/effects/signal_tools.h"
#include "tests/libcore/audio/microphone/microphone_feed.h"
#include "tests/support/test_main.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <stdexcept>
#include <vector>

namespace microphone_test {

using microphone_feed::FedMicrophone;
using microphone_feed::kBlock;
using namespace std::chrono_literals;

double decibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// The last second of one channel, where effects and delays have settled.
std::vector<float> lastSecond(std::vector<float> const& stereo, std::size_t which)
{
    std::vector<float> const one = signal_tools::channel(stereo, which);
    return std::vector<float>(one.end() - 44100, one.end());
}

// The DFT magnitude at f of the Hann-windowed signal, as signal_tools::magnitudeAt, with the exponential turned by
// a fixed rotation per sample: the test program is built unoptimised, and a search over a thousand frequencies
// with a sine and cosine per sample would take most of a minute.
double magnitude(std::vector<float> const& x, double frequency)
{
    std::complex<double> const step = std::polar(1.0, -2.0 * signal_tools::kPi * frequency / signal_tools::kRate);
    std::complex<double> turn = 1.0;
    std::complex<double> sum;
    double windowSum = 0.0;
    double const n = double(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        double const w = 0.5 - 0.5 * std::cos(2.0 * signal_tools::kPi * double(i) / n);
        windowSum += w;
        sum += w * double(x[i]) * turn;
        turn *= step;
    }
    return 2.0 * std::abs(sum) / windowSum;
}

// The strongest frequency between from and to: a 5 Hz grid, then 0.25 Hz around its best point.
double peakFrequency(std::vector<float> const& x, double from, double to)
{
    auto best = [&x](double low, double high, double step) {
        double at = low;
        double top = -1.0;
        for (double f = low; f <= high; f += step) {
            double const m = magnitude(x, f);
            if (m > top) {
                top = m;
                at = f;
            }
        }
        return at;
    };
    double const coarse = best(from, to, 5.0);
    return best(coarse - 5.0, coarse + 5.0, 0.25);
}

// A stereo signal of silence with full-scale one-frame clicks at the given frames.
std::vector<float> clicks(std::size_t frames, std::vector<std::size_t> const& at)
{
    std::vector<float> out(2 * frames, 0.0f);
    for (std::size_t i : at) {
        out[2 * i] = 1.0f;
        out[2 * i + 1] = 1.0f;
    }
    return out;
}

TEST(MicrophoneSound, ANewMicrophonePassesTheCaptureAtThreeQuartersVolume)
{
    FedMicrophone fed;
    EXPECT_FLOAT_EQ(fed.microphone.volume(), 0.75f);
    std::vector<float> const input = signal_tools::stereoTone(1000.0, 3 * 44100, 0.5);
    std::vector<float> const output = fed.run(input);
    double const in = signal_tools::magnitudeAt(lastSecond(input, 0), 1000.0);
    for (std::size_t which : {0u, 1u}) {
        double const out = signal_tools::magnitudeAt(lastSecond(output, which), 1000.0);
        EXPECT_NEAR(decibels(out / in), -2.5, 0.5) << "channel " << which;
    }
    // No delay and no effect: frame for frame the input, scaled.
    for (std::size_t i = 0; i < input.size(); i += 997)
        ASSERT_NEAR(output[i], 0.75f * input[i], 1e-6f) << i;
}

TEST(MicrophoneSound, VolumeIsClampedAndAnnouncedOnlyWhenItChanges)
{
    struct Case
    {
        float requested;
        float stored;
        int emissions;
    };
    FedMicrophone fed;
    QSignalSpy changed(&fed.microphone, &core::audio::microphone::IMicrophone::volumeChanged);
    for (Case const c : {Case{1.5f, 1.0f, 1}, Case{1.0f, 1.0f, 0}, Case{-1.0f, 0.0f, 1}, Case{0.0f, 0.0f, 0},
                         Case{NAN, 0.0f, 0}, Case{0.25f, 0.25f, 1}}) {
        SCOPED_TRACE(c.requested);
        changed.clear();
        fed.microphone.setVolume(c.requested);
        EXPECT_EQ(fed.microphone.volume(), c.stored);
        ASSERT_EQ(changed.count(), c.emissions);
        if (c.emissions == 1) {
            EXPECT_EQ(changed.at(0).at(0).toFloat(), c.stored);
        }
    }

    // The volume scales what is heard: full volume is the input itself, zero is silence.
    std::vector<float> const input = signal_tools::stereoTone(440.0, 20 * kBlock, 0.5);
    fed.microphone.setVolume(1.0f);
    std::vector<float> const loud = fed.run(input);
    for (std::size_t i = 0; i < input.size(); i += 331)
        ASSERT_FLOAT_EQ(loud[i], input[i]) << i;
    fed.microphone.setVolume(0.0f);
    EXPECT_EQ(signal_tools::rms(fed.run(input)), 0.0);
}

TEST(MicrophoneSound, VoiceEffectsShiftTheTone)
{
    struct Case
    {
        char const* effect;
        double expected;
    };
    for (Case const c : {Case{"None", 1000.0}, Case{"Helium Soft", 1100.0}, Case{"Witness Hard", 750.0}}) {
        SCOPED_TRACE(c.effect);
        FedMicrophone fed;
        QSignalSpy changed(&fed.microphone, &core::audio::microphone::IMicrophone::effectChanged);
        fed.microphone.setEffect(QString::fromLatin1(c.effect));
        EXPECT_EQ(fed.microphone.effectName(), QString::fromLatin1(c.effect));
        // "None" is the effect of a new microphone.
        EXPECT_EQ(changed.count(), c.expected == 1000.0 ? 0 : 1);
        std::vector<float> const output = fed.run(signal_tools::stereoTone(1000.0, 3 * 44100, 0.5));
        for (std::size_t which : {0u, 1u}) {
            std::vector<float> const tail = lastSecond(output, which);
            EXPECT_NEAR(peakFrequency(tail, 500.0, 1500.0), c.expected, 4.0) << which;
            EXPECT_GT(signal_tools::magnitudeAt(tail, c.expected), 0.05) << which;
        }
    }
}

TEST(MicrophoneSound, AnUnknownEffectThrowsAndChangesNothing)
{
    FedMicrophone fed;
    fed.microphone.setEffect(QStringLiteral("Helium Soft"));
    QSignalSpy changed(&fed.microphone, &core::audio::microphone::IMicrophone::effectChanged);
    for (char const* name : {"Helium soft", "No Such Effect", " None"}) {
        SCOPED_TRACE(name);
        try {
            fed.microphone.setEffect(QString::fromLatin1(name));
            ADD_FAILURE() << "no exception";
        } catch (std::invalid_argument const& error) {
            EXPECT_STREQ(error.what(), "Invalid audio effect type.");
        }
    }
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(fed.microphone.effectName(), QStringLiteral("Helium Soft"));
    // The sound still goes through the chosen effect.
    std::vector<float> const output = fed.run(signal_tools::stereoTone(1000.0, 3 * 44100, 0.5));
    EXPECT_NEAR(peakFrequency(lastSecond(output, 0), 500.0, 1500.0), 1100.0, 4.0);

    // The current name again, and an empty name once "None" is chosen, announce nothing.
    fed.microphone.setEffect(QStringLiteral("Helium Soft"));
    EXPECT_EQ(changed.count(), 0);
    fed.microphone.setEffect(QString());
    EXPECT_EQ(fed.microphone.effectName(), QStringLiteral("None"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("None"));
    fed.microphone.setEffect(QString());
    fed.microphone.setEffect(QStringLiteral("None"));
    EXPECT_EQ(changed.count(), 1);
}

// The line holds the delay plus 40 ms and starts full after a change; a block is written before it is read, so a
// frame leaves it the line's length less one block later.
TEST(MicrophoneSound, SyntheticDelayMovesAClickByTheLineLessOneBlock)
{
    std::size_t const clickAt = 10 * kBlock + 123;
    std::vector<float> const input = clicks(60 * kBlock, {clickAt});

    FedMicrophone fresh;
    fresh.microphone.setVolume(1.0f);
    EXPECT_EQ(microphone_feed::firstFrameAbove(fresh.run(input, 20), 0.5f), long(clickAt));

    FedMicrophone delayed;
    delayed.microphone.setVolume(1.0f);
    QSignalSpy changed(&delayed.microphone, &core::audio::microphone::IMicrophone::syntheticAudioDelayChanged);
    delayed.microphone.setSyntheticAudioDelay(100ms);
    delayed.microphone.setSyntheticAudioDelay(100ms);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(delayed.microphone.syntheticAudioDelay(), 100ms);
    long const lag = microphone_feed::firstFrameAbove(delayed.run(input, 20), 0.5f) - long(clickAt);
    EXPECT_EQ(lag, 4410 + 1764 - 882);
    EXPECT_NEAR(double(lag) / 44.1, 100.0, 20.0);

    // Back to no delay, the line keeps its 40 ms, full: one block late from then on.
    delayed.microphone.setSyntheticAudioDelay(0ms);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(microphone_feed::firstFrameAbove(delayed.run(input, 20), 0.5f) - long(clickAt), 1764 - 882);
}

TEST(MicrophoneSound, SyntheticDelayIsClampedToTenSeconds)
{
    FedMicrophone fed;
    QSignalSpy changed(&fed.microphone, &core::audio::microphone::IMicrophone::syntheticAudioDelayChanged);
    fed.microphone.setSyntheticAudioDelay(20000ms);
    EXPECT_EQ(fed.microphone.syntheticAudioDelay(), 10000ms);
    fed.microphone.setSyntheticAudioDelay(10000ms);
    EXPECT_EQ(changed.count(), 1);
    fed.microphone.setSyntheticAudioDelay(-5ms);
    EXPECT_EQ(fed.microphone.syntheticAudioDelay(), 0ms);
    fed.microphone.setSyntheticAudioDelay(0ms);
    EXPECT_EQ(changed.count(), 2);
}

// Shortening the delay keeps the newest audio of the old line: what was still on its way comes out after the
// prepared silence rather than being lost whole.
TEST(MicrophoneSound, ShorteningTheDelayKeepsTheNewestAudioOnItsWay)
{
    FedMicrophone fed;
    fed.microphone.setVolume(1.0f);
    fed.microphone.setSyntheticAudioDelay(500ms);
    // A click 60 ms before the change: in the line, 560 ms from its exit, well inside the newest 100 ms.
    std::size_t const clickAt = 40 * kBlock - 2646;
    std::vector<float> const before = fed.run(clicks(40 * kBlock, {clickAt}));
    EXPECT_EQ(microphone_feed::firstFrameAbove(before, 0.5f), -1);
    fed.microphone.setSyntheticAudioDelay(100ms);
    std::vector<float> const after = fed.run(clicks(20 * kBlock, {}));
    long const at = microphone_feed::firstFrameAbove(after, 0.5f);
    ASSERT_GE(at, 0) << "the click was dropped";
    // The new line is 140 ms long and ends with the newest 100 ms of the old one. The click was written 2646
    // frames before the end of the clicks and one block more before the end of what the line had taken in (the
    // run reads the block it wrote ahead); the first write after the change pushes the line's oldest block out.
    long const line = 4410 + 1764;
    EXPECT_EQ(at, line - (2646 + 882) - 882);
}

TEST(MicrophoneSound, MutedIsSilentWhileTheLevelGoesOn)
{
    FedMicrophone fed;
    QSignalSpy muted(&fed.microphone, &core::audio::microphone::IMicrophone::muteModeChanged);
    fed.microphone.mute();
    fed.microphone.mute();
    ASSERT_EQ(muted.count(), 1);
    EXPECT_TRUE(muted.at(0).at(0).toBool());
    EXPECT_TRUE(fed.microphone.isMuted());

    EXPECT_EQ(fed.microphone.energy(), 0.0f);
    std::vector<float> const output = fed.run(signal_tools::stereoTone(1000.0, 10 * kBlock, 0.9));
    EXPECT_EQ(signal_tools::rms(output), 0.0);
    float const loud = fed.microphone.energy();
    // A 0.9 peak is about -1 dBFS: near the top of the meter's 48 dB, times the volume.
    EXPECT_GT(loud, 0.9f * 0.75f);
    EXPECT_LE(loud, 0.75f);
    // A quieter tone: the meter falls toward its level.
    fed.run(signal_tools::stereoTone(1000.0, 30 * kBlock, 0.01));
    float const quiet = fed.microphone.energy();
    EXPECT_LT(quiet, loud);
    EXPECT_GT(quiet, 0.0f);

    fed.microphone.unmute();
    fed.microphone.unmute();
    ASSERT_EQ(muted.count(), 2);
    EXPECT_FALSE(muted.at(1).at(0).toBool());
    EXPECT_GT(signal_tools::rms(fed.run(signal_tools::stereoTone(1000.0, 10 * kBlock, 0.5))), 0.2);
}

TEST(MicrophoneSound, MixingChannelsPutsTheSumOnBothSides)
{
    FedMicrophone fed;
    fed.microphone.setVolume(1.0f);
    std::vector<float> const left = signal_tools::channel(signal_tools::stereoTone(1000.0, 20 * kBlock, 0.4), 0);
    std::vector<float> const right = signal_tools::channel(signal_tools::stereoTone(300.0, 20 * kBlock, 0.2), 0);
    std::vector<float> const input = microphone_feed::interleave(left, {});

    std::vector<float> const apart = fed.run(input);
    EXPECT_GT(signal_tools::rms(signal_tools::channel(apart, 0)), 0.25);
    EXPECT_EQ(signal_tools::rms(signal_tools::channel(apart, 1)), 0.0);

    QSignalSpy changed(&fed.microphone, &core::audio::microphone::IMicrophone::doesMixChannelsChanged);
    fed.microphone.setMixChannels(true);
    fed.microphone.setMixChannels(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(fed.microphone.doesMixChannels());
    std::vector<float> const both = microphone_feed::interleave(left, right);
    std::vector<float> const mixed = fed.run(both);
    for (std::size_t i = 0; i < mixed.size(); i += 2) {
        ASSERT_FLOAT_EQ(mixed[i], both[i] + both[i + 1]) << i;
        ASSERT_FLOAT_EQ(mixed[i + 1], both[i] + both[i + 1]) << i;
    }
    fed.microphone.setMixChannels(false);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(signal_tools::rms(signal_tools::channel(fed.run(input), 1)), 0.0);
}

TEST(MicrophoneSound, NameAndKindComeFromTheCapture)
{
    FedMicrophone device(QStringLiteral("USB Audio Analog Stereo"));
    EXPECT_EQ(device.microphone.name(), QStringLiteral("USB Audio Analog Stereo"));
    EXPECT_FALSE(device.microphone.isSystemSound());
    EXPECT_EQ(device.microphone.sourceType(), 0);
    EXPECT_FALSE(device.microphone.isActive());

    core::audio::microphone::Microphone system(std::make_shared<core::media::microphones::Microphone>());
    EXPECT_EQ(system.name(), QStringLiteral("System sound"));
    EXPECT_TRUE(system.isSystemSound());
    EXPECT_EQ(core::audio::microphone::IMicrophone::systemSoundName(), QStringLiteral("System sound"));
}

} // namespace microphone_test

VZ_USE_TEST_MAIN(core_application);
