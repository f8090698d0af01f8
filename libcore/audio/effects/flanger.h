#pragma once

#include "libcore/audio/effects/effect.h"

#include <memory>

namespace core::audio::effects {

// The input plus a copy whose delay sweeps between 0 and delayMs with a cosine of rateHz.
class Flanger : public Effect
{
public:
    Flanger(unsigned int delayMs, float dryGain, unsigned int rateHz, float wetGain);
    ~Flanger() override;

    void process(float* dst, float const* src, unsigned int frames) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::audio::effects
