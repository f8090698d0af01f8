/*
 * Parses a WAV file held whole in memory into a Wave and converts its samples to floating point.
 * readWave() checks the RIFF header, then walks the chunks until it has copied the first data
 * chunk; the format chunk has to come before that one for the cut to whole frames to know the
 * channel count.
 */
#include "tests/support/wave_file.h"

#include "tests/support/background_process.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace test_support {

std::vector<double> Wave::channel(unsigned int which) const
{
    std::vector<double> values;
    values.reserve(frames());
    for (std::size_t frame = 0; frame < frames(); ++frame)
        values.push_back(at(frame, which));
    return values;
}

std::vector<float> Wave::interleaved() const
{
    std::vector<float> values(samples.size());
    std::transform(samples.begin(), samples.end(), values.begin(),
                   [](std::int16_t sample) { return float(sample) / 32768.0f; });
    return values;
}

Wave readWave(std::string const& path)
{
    std::string const bytes = readTextFile(path);
    // Little-endian whatever the host is; the casts to an unsigned byte stop sign extension. Bytes
    // 0x44 0xac give 0xac44, which is 44100.
    auto u16 = [&bytes](std::size_t at) {
        return unsigned(std::uint8_t(bytes[at]) | (std::uint8_t(bytes[at + 1]) << 8));
    };
    auto u32 = [&](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        throw std::runtime_error(path + " is not a WAV file");
    Wave wave;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        std::string const id = bytes.substr(at, 4);
        std::size_t const size = u32(at + 4);
        if (id == "fmt " && at + 24 <= bytes.size()) {
            if (u16(at + 8) != 1 && u16(at + 8) != 0xfffe)
                throw std::runtime_error(path + " is not PCM");
            wave.channels = u16(at + 10);
            wave.rate = u32(at + 12);
            if (u16(at + 22) != 16)
                throw std::runtime_error(path + " is not 16-bit");
        } else if (id == "data") {
            std::size_t const begin = at + 8;
            std::size_t const left = bytes.size() - begin;
            std::size_t const length = size == 0 || size > left ? left : size;
            std::size_t const count = length / 2;
            // With two channels, 4103 bytes left give 2051 samples, cut to 2050. The max() avoids
            // a division by zero when no format chunk came first.
            wave.samples.resize(count - count % std::max(1u, wave.channels));
            std::memcpy(wave.samples.data(), bytes.data() + begin, wave.samples.size() * 2);
            break;
        }
        // Chunks start on even offsets: a 5-byte chunk takes 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    if (wave.channels == 0 || wave.rate == 0)
        throw std::runtime_error(path + " has no format chunk");
    return wave;
}

} // namespace test_support
