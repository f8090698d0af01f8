#pragma once

#include "libcore/audio/effects/effect.h"

#include <memory>

namespace core::audio::effects {

// Lends the voice's spectral envelope to a looping carrier sound: what comes out is the carrier, shaped frame by
// frame by the magnitudes of the voice's spectrum.
class Vocoder : public Effect
{
public:
    // carrier holds frames stereo frames and is copied; fewer than 1024 frames throw std::invalid_argument.
    Vocoder(float const* carrier, unsigned int frames);
    ~Vocoder() override;

    void process(float* dst, float const* src, unsigned int frames) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::audio::effects
