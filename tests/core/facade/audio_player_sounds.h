#pragma once

// Sound for the tests of the background-music player: tone files made by ffmpeg, what the virtual microphone gives
// an application (recorded with pw-record while the event loop turns), and measures of it that know nothing of the
// code under test. Shared by the facade's tests and the playlist panel's.

#include "tests/libcore/media/microphones/sound_fixtures.h"
#include "tests/support/pulse_stack.h"
#include "tests/support/sqlite_cli.h"

#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace audio_player_sounds {

inline QString qpath(std::filesystem::path const& path)
{
    return QString::fromStdString(path.string());
}

// `seconds` of stereo sound at 44100 Hz, the sum of sines at `amplitude` each, in the format of the path's suffix.
inline void makeTones(std::filesystem::path const& path, std::vector<double> const& frequencies, double seconds,
                      double amplitude = 0.3)
{
    std::string expression;
    for (double const frequency : frequencies) {
        if (!expression.empty())
            expression += "+";
        expression += std::to_string(amplitude) + "*sin(2*PI*" + std::to_string(frequency) + "*t)";
    }
    std::vector<std::string> arguments = {
        "ffmpeg", "-nostdin", "-v",
        "error",  "-y",       "-f",
        "lavfi",  "-i",       "aevalsrc=" + expression + "|" + expression + ":s=44100:d=" + std::to_string(seconds)};
    if (path.extension() == ".mp3")
        arguments.insert(arguments.end(), {"-c:a", "libmp3lame", "-b:a", "192k"});
    else
        arguments.insert(arguments.end(), {"-c:a", "pcm_s16le"});
    arguments.push_back(path.string());
    test_support::CommandResult const result = test_support::runCommand(arguments);
    ASSERT_EQ(result.status, 0) << result.output;
}

inline void makeTone(std::filesystem::path const& path, double frequency, double seconds)
{
    makeTones(path, {frequency}, seconds);
}

// What the virtual microphone gives an application over `seconds` (48 kHz stereo), the event loop turning.
inline std::vector<float> heard(double seconds = 1.0)
{
    return test_support::recordNode("vezmora-virtual-microphone", std::size_t(seconds * 48000), 24000,
                                    [] { QTest::qWait(10); });
}

// The strongest tone heard; 0 for silence, -1 when nothing was recorded.
inline double heardFrequency(std::vector<float> const& samples)
{
    if (samples.empty())
        return -1;
    if (capture_test::typicalRms(samples, 2, 48000) < 0.005)
        return 0;
    return capture_test::dominantFrequency(samples, 2, 0, 48000);
}

inline double heardFrequency()
{
    return heardFrequency(heard());
}

inline bool near(double heard, double tone)
{
    return std::abs(heard - tone) <= capture_test::toneTolerance(tone);
}

// The amplitude of one frequency in the first channel, full scale 1.0: the median over blocks of a tenth of a second
// of a Hann-windowed single-bin DFT. A sound server that drops or repeats a period on a loaded machine breaks the
// tone's phase there; over the whole second that break could cancel one tone and not the other, in one block it
// spoils that block alone.
inline double toneLevel(std::vector<float> const& frames, double frequency, unsigned int rate = 48000)
{
    std::size_t const block = rate / 10;
    std::vector<double> levels;
    for (std::size_t start = 0; start + block <= frames.size() / 2; start += block) {
        double re = 0;
        double im = 0;
        double window = 0;
        for (std::size_t i = 0; i < block; ++i) {
            double const w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(block - 1));
            double const phase = 2 * M_PI * frequency * double(i) / rate;
            float const sample = frames[2 * (start + i)];
            re += w * sample * std::cos(phase);
            im -= w * sample * std::sin(phase);
            window += w;
        }
        levels.push_back(2 * std::sqrt(re * re + im * im) / window);
    }
    if (levels.empty())
        return 0;
    std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
    return levels[levels.size() / 2];
}

inline double decibels(double ratio)
{
    return 20 * std::log10(ratio);
}

} // namespace audio_player_sounds
