#pragma once

#include <cstdint>
#include <memory>

namespace core::media {

// Decoded sound of the movie and web-video readers: interleaved 32-bit floats converted from 16-bit samples.
class AudioFrame
{
public:
    // sampleCount counts frames of all channels. A null source gives silence; a sample count of 0 allocates
    // nothing. Throws std::invalid_argument for samples without channels or without a sample rate, and for a
    // frame whose byte count does not fit 32 bits.
    AudioFrame(std::int16_t const* source, std::uint32_t sampleCount, std::uint32_t channels, std::uint32_t sampleRate,
               std::uint32_t timeStamp);
    ~AudioFrame();

    AudioFrame(AudioFrame const&) = delete;
    AudioFrame& operator=(AudioFrame const&) = delete;

    // The first float of frame `index`; index may be sampleCount() (one past the end). Throws
    // std::invalid_argument beyond that.
    float* data(std::uint32_t index = 0);
    float const* data(std::uint32_t index = 0) const;
    std::uint32_t byteCount() const { return m_byteCount; }
    std::uint32_t sampleCount() const { return m_sampleCount; }
    std::uint32_t channels() const { return m_channels; }
    std::uint32_t sampleRate() const { return m_sampleRate; }
    // Milliseconds.
    std::uint32_t timeStamp() const { return m_timeStamp; }
    // Whole milliseconds, truncated.
    std::uint32_t duration() const;

private:
    std::unique_ptr<float[]> m_samples;
    std::uint32_t m_byteCount = 0;
    std::uint32_t m_sampleCount = 0;
    std::uint32_t m_channels = 0;
    std::uint32_t m_sampleRate = 0;
    std::uint32_t m_timeStamp = 0;
};

} // namespace core::media
