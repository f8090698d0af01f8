/*
 * Puts the voice in dst, unless it is there already, then lets the helper for the chosen noise
 * colour work on dst with the stored amplitude.
 */
#include "libcore/audio/effects/noise.h"

#include "libcore/audio/helpers/spectral.h"

#include <algorithm>

namespace core::audio::effects {

Noise::Noise(Type type, float amplitude) : m_type(type), m_amplitude(amplitude) {}

void Noise::process(float* dst, float const* src, unsigned int frames)
{
    if (dst != src) {
        std::copy(src, src + std::size_t(frames) * 2, dst);
    }
    // There is no default: a value outside the three leaves the voice as it is.
    switch (m_type) {
    case White:
        helpers::white_noise(dst, frames, 2, m_amplitude);
        break;
    case Pink:
        helpers::pink_noise(dst, frames, 2, m_amplitude);
        break;
    case Brown:
        helpers::brown_noise(dst, frames, 2, m_amplitude);
        break;
    }
}

} // namespace core::audio::effects
