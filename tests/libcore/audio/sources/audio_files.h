#pragma once

// Sound files made by ffmpeg for the tests of this folder, and the measurements made on what comes out: a plain DFT
// (from the effects' tests) that knows nothing of the code under test.

#include "tests/libcore/audio/effects/signal_tools.h"
#include "tests/support/sqlite_cli.h"

#include <QCoreApplication>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace audio_files {

constexpr unsigned int kBlock = 882;

// Writes `seconds` of stereo sound at 44100 Hz whose both channels follow the ffmpeg expression of t (aevalsrc), in
// the format the suffix of the path names.
inline void makeSound(std::filesystem::path const& path, std::string const& expression, double seconds)
{
    std::vector<std::string> arguments = {
        "ffmpeg", "-nostdin", "-v",
        "error",  "-y",       "-f",
        "lavfi",  "-i",       "aevalsrc=" + expression + "|" + expression + ":s=44100:d=" + std::to_string(seconds)};
    std::string const suffix = path.extension().string();
    if (suffix == ".mp3") {
        arguments.insert(arguments.end(), {"-c:a", "libmp3lame", "-b:a", "192k"});
    } else if (suffix == ".ogg") {
        arguments.insert(arguments.end(), {"-c:a", "libvorbis", "-q:a", "6"});
    } else {
        arguments.insert(arguments.end(), {"-c:a", "pcm_s16le"});
    }
    arguments.push_back(path.string());
    test_support::CommandResult const result = test_support::runCommand(arguments);
    ASSERT_EQ(result.status, 0) << result.output;
    ASSERT_TRUE(std::filesystem::exists(path));
}

inline std::string sine(double frequency, double amplitude)
{
    return std::to_string(amplitude) + "*sin(2*PI*" + std::to_string(frequency) + "*t)";
}

// A tone file of the path's format.
inline void makeTone(std::filesystem::path const& path, double frequency, double seconds, double amplitude = 0.5)
{
    makeSound(path, sine(frequency, amplitude), seconds);
}

inline QString qpath(std::filesystem::path const& path)
{
    return QString::fromStdString(path.string());
}

// Runs the UI thread's events and calls `step` (a mix thread's block, say) every 2 ms until `done` holds or the
// time is up. Whether `done` held.
inline bool pumpUntil(std::function<bool()> const& done, std::function<void()> const& step = {},
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(10000))
{
    auto const end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        QCoreApplication::processEvents();
        if (step) {
            step();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The strongest frequency of a channel between `from` and `to` Hz, to 5 Hz.
inline double dominantFrequency(std::vector<float> const& stereo, double from, double to)
{
    return signal_tools::dominantFrequency(signal_tools::channel(stereo, 0), from, to, 5.0);
}

inline double peak(std::vector<float> const& samples)
{
    double result = 0.0;
    for (float const v : samples) {
        result = std::max(result, std::abs(double(v)));
    }
    return result;
}

inline bool allZero(float const* samples, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (samples[i] != 0.0f) {
            return false;
        }
    }
    return true;
}

inline double decibels(double amplitude)
{
    return 20.0 * std::log10(amplitude);
}

} // namespace audio_files
