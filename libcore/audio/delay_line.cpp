#include "libcore/audio/delay_line.h"

#include <cstddef>
#include <cstring>

namespace core::audio::helpers {

Delay::Delay(unsigned int milliseconds, unsigned int rate, unsigned int channels)
    : m_delayFrames(unsigned(std::size_t(milliseconds) * rate / 1000)), m_channels(channels),
      m_history(new float[std::size_t(m_delayFrames) * channels]())
{}

Delay::~Delay() = default;

void Delay::process(float* destination, float const* source, unsigned int frames)
{
    if (m_channels == 0) {
        return;
    }
    if (m_delayFrames == 0) {
        if (destination != source) {
            std::memmove(destination, source, std::size_t(frames) * m_channels * sizeof(float));
        }
        return;
    }
    // Frame by frame through the ring, so that no block is allocated on the audio thread and destination may be the
    // source: each input frame is read before its output frame is written.
    for (unsigned int f = 0; f < frames; ++f) {
        float* slot = m_history.get() + std::size_t(m_position) * m_channels;
        float const* in = source + std::size_t(f) * m_channels;
        float* out = destination + std::size_t(f) * m_channels;
        for (unsigned int c = 0; c < m_channels; ++c) {
            float const delayed = slot[c];
            slot[c] = in[c];
            out[c] = delayed;
        }
        if (++m_position == m_delayFrames) {
            m_position = 0;
        }
    }
}

} // namespace core::audio::helpers
