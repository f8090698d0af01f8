#pragma once

#include "libcore/audio/effects/effect.h"

namespace core::audio::effects {

// Adds white, pink or brown noise of the given amplitude to the voice.
class Noise : public Effect
{
public:
    enum Type
    {
        White = 0,
        Pink = 1,
        Brown = 2
    };

    Noise(Type type, float amplitude);

    void process(float* dst, float const* src, unsigned int frames) override;

private:
    Type m_type;
    float m_amplitude;
};

} // namespace core::audio::effects
