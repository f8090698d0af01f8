#pragma once

#include "libcore/audio/effects/effect.h"

#include <memory>

namespace core::audio::effects {

// A two-tap delay-line pitch shifter with a 50 ms crossfade: the pitch changes by the factor 1 - shift, so negative
// shifts raise the voice. The shift is held to [-1, 0.5].
class PitchScale : public Effect
{
public:
    explicit PitchScale(float shift);
    ~PitchScale() override;

    void process(float* dst, float const* src, unsigned int frames) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::audio::effects
