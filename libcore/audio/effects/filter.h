#pragma once

#include "libcore/audio/effects/effect.h"

#include <memory>

namespace core::audio::effects {

// A biquad of the common audio cookbook (bandwidth form), run on both channels.
class Filter : public Effect
{
public:
    // A fixed underlying type, so that any number a caller casts to it is a value the constructor can refuse.
    enum Type : int
    {
        LowPass = 0,
        HighPass = 1,
        Peaking = 2,
        Notch = 3
    };

    // frequency in Hz, bandwidth in octaves, gain in dB (only a peaking filter uses it).
    Filter(Type type, unsigned int frequency, float bandwidth, float gain);
    ~Filter() override;

    void process(float* dst, float const* src, unsigned int frames) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::audio::effects
