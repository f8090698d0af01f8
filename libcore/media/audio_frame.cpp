/*
 * Converts 16-bit samples into a float buffer allocated once in the constructor and serves
 * pointers into it by frame index. Sizes and times stay fixed afterwards; just the floats can be
 * changed, through data().
 */
#include "libcore/media/audio_frame.h"

#include "libcore/audio/helpers.h"

#include <limits>
#include <stdexcept>

namespace core::media {

AudioFrame::AudioFrame(std::int16_t const* source, std::uint32_t sampleCount, std::uint32_t channels,
                       std::uint32_t sampleRate, std::uint32_t timeStamp)
    : m_sampleCount(sampleCount), m_channels(channels), m_sampleRate(sampleRate), m_timeStamp(timeStamp)
{
    // Tested before the channel and rate checks, so an empty frame may have 0 for both; data(0) is
    // then null and duration() is 0.
    if (sampleCount == 0) {
        return;
    }
    if (channels == 0) {
        throw std::invalid_argument("Audio frame with samples must have at least one channel.");
    }
    if (sampleRate == 0) {
        throw std::invalid_argument("Audio frame with samples must have a sample rate above zero.");
    }
    std::uint64_t const values = std::uint64_t(sampleCount) * channels;
    if (values * sizeof(float) > std::numeric_limits<std::uint32_t>::max()) {
        throw std::invalid_argument("Audio frame is too large.");
    }
    // 1024 stereo frames give 2048 floats, or 8192 bytes.
    m_byteCount = static_cast<std::uint32_t>(values * sizeof(float));
    m_samples = std::make_unique<float[]>(static_cast<std::size_t>(values));
    if (source) {
        audio::helpers::copy(m_samples.get(), source, sampleCount, channels);
    } else {
        audio::helpers::fill(m_samples.get(), sampleCount, channels, 0.0f);
    }
}

AudioFrame::~AudioFrame() = default;

float* AudioFrame::data(std::uint32_t index)
{
    return const_cast<float*>(static_cast<AudioFrame const*>(this)->data(index));
}

float const* AudioFrame::data(std::uint32_t index) const
{
    if (index > m_sampleCount) {
        throw std::invalid_argument("Audio frame index is out of range.");
    }
    // Frame 10 of a stereo buffer starts at float 20.
    return m_samples ? m_samples.get() + std::size_t(index) * m_channels : nullptr;
}

std::uint32_t AudioFrame::duration() const
{
    if (m_sampleRate == 0) {
        return 0;
    }
    // Multiplied in 64 bits, since 32 would overflow above 4,294,967 samples. 1024 samples at
    // 48000 Hz last 21.33 ms and give 21.
    return static_cast<std::uint32_t>(std::uint64_t(m_sampleCount) * 1000 / m_sampleRate);
}

} // namespace core::media
