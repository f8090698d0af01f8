/*
 * Keeps the window contiguous in memory by moving the samples on a push, so a reader never has to
 * handle a wrap. Both pushAndShift() overloads deal with pushes of at least the window's length
 * themselves and leave shorter ones to shift().
 */
#include "libcore/audio/sliding_buffer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace core::audio::helpers {

Buffer::Buffer(unsigned int frames, unsigned int channels)
    : m_frames(frames), m_channels(channels), m_samples(new float[std::size_t(frames) * channels]())
{}

Buffer::~Buffer() = default;

float* Buffer::shift(unsigned int n)
{
    // n must not exceed m_frames, or the unsigned difference wraps; both callers check this first.
    std::size_t const kept = std::size_t(m_frames - n) * m_channels;
    std::size_t const pushed = std::size_t(n) * m_channels;
    if (kept != 0) {
        // The two ranges overlap when n is less than half the window, which memcpy does not allow.
        std::memmove(m_samples.get(), m_samples.get() + pushed, kept * sizeof(float));
    }
    return m_samples.get() + kept;
}

void Buffer::pushAndShift(float const* source, unsigned int n)
{
    if (m_frames == 0 || m_channels == 0 || n == 0) {
        return;
    }
    if (n >= m_frames) {
        // A window of 4 frames given 6 skips the first 2.
        std::size_t const skipped = std::size_t(n - m_frames) * m_channels;
        std::memcpy(m_samples.get(), source + skipped, std::size_t(m_frames) * m_channels * sizeof(float));
        return;
    }
    std::memcpy(shift(n), source, std::size_t(n) * m_channels * sizeof(float));
}

void Buffer::pushAndShift(float value, unsigned int n)
{
    if (m_frames == 0 || m_channels == 0 || n == 0) {
        return;
    }
    if (n >= m_frames) {
        std::fill_n(m_samples.get(), std::size_t(m_frames) * m_channels, value);
        return;
    }
    std::fill_n(shift(n), std::size_t(n) * m_channels, value);
}

} // namespace core::audio::helpers
