#pragma once

// Signals and measurements shared by the tests of this folder: tones, impulses, and a plain DFT that knows nothing of
// the code under test.

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace signal_tools {

constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;

// Interleaved stereo tone, the same in both channels.
inline std::vector<float> stereoTone(double frequency, std::size_t frames, double amplitude = 0.5)
{
    std::vector<float> out(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        auto const v = static_cast<float>(amplitude * std::sin(2.0 * kPi * frequency * double(i) / kRate));
        out[2 * i] = v;
        out[2 * i + 1] = v;
    }
    return out;
}

inline std::vector<float> channel(std::vector<float> const& stereo, std::size_t which, std::size_t from = 0)
{
    std::vector<float> out;
    for (std::size_t i = 2 * from + which; i < stereo.size(); i += 2) {
        out.push_back(stereo[i]);
    }
    return out;
}

// Magnitude of the DFT of x (Hann-windowed) at frequency f, normalised so a sine of amplitude a gives about a.
inline double magnitudeAt(std::vector<float> const& x, double frequency)
{
    std::complex<double> sum;
    double windowSum = 0.0;
    std::size_t const n = x.size();
    for (std::size_t i = 0; i < n; ++i) {
        double const w = 0.5 - 0.5 * std::cos(2.0 * kPi * double(i) / double(n));
        windowSum += w;
        sum += w * double(x[i]) * std::polar(1.0, -2.0 * kPi * frequency * double(i) / kRate);
    }
    return 2.0 * std::abs(sum) / windowSum;
}

// The frequency of the strongest component between from and to Hz, searched on a grid of step Hz.
inline double dominantFrequency(std::vector<float> const& x, double from, double to, double step = 1.0)
{
    double best = from;
    double bestMagnitude = -1.0;
    for (double f = from; f <= to; f += step) {
        double const m = magnitudeAt(x, f);
        if (m > bestMagnitude) {
            bestMagnitude = m;
            best = f;
        }
    }
    return best;
}

inline double rms(std::vector<float> const& x)
{
    double sum = 0.0;
    for (float v : x) {
        sum += double(v) * v;
    }
    return x.empty() ? 0.0 : std::sqrt(sum / double(x.size()));
}

// Writes 16-bit mono samples at 44100 Hz with the plain 44-byte header, byte by byte.
inline void writeMonoWave(std::string const& path, std::vector<std::int16_t> const& samples)
{
    std::ofstream out(path, std::ios::binary);
    auto put = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out.put(static_cast<char>((v >> (8 * i)) & 0xff));
        }
    };
    auto const dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    put(36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(44100, 4);
    put(88200, 4);
    put(2, 2);
    put(16, 2);
    out.write("data", 4);
    put(dataBytes, 4);
    for (std::int16_t v : samples) {
        put(static_cast<std::uint16_t>(v), 2);
    }
}

} // namespace signal_tools
