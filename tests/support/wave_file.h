#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// 16-bit PCM WAV files as the tests' recorders (pw-record, parecord, ffmpeg, sox) write them.
namespace test_support {

// A file's channels, rate and interleaved samples.
struct Wave
{
    unsigned int channels = 0;
    unsigned int rate = 0;
    std::vector<std::int16_t> samples;

    std::size_t frames() const { return channels ? samples.size() / channels : 0; }
    // One sample, from -1 to just under 1.
    float at(std::size_t frame, unsigned int channel) const
    {
        return float(samples[frame * channels + channel]) / 32768.0f;
    }
    // One channel of every frame, from -1 to just under 1.
    std::vector<double> channel(unsigned int which) const;
    // Every sample, interleaved, from -1 to just under 1.
    std::vector<float> interleaved() const;
};

// Reads the "fmt " and "data" chunks; throws std::runtime_error for a file that is not 16-bit PCM WAV. A recorder
// ended by a signal may leave the data chunk's size unwritten (0, or past the end): the samples then run to the end
// of the file, in whole frames.
Wave readWave(std::string const& path);

} // namespace test_support
