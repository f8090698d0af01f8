#pragma once

#include "libcore/audio/effects/effect.h"

#include <memory>

namespace core::audio::effects {

// The dry input plus a feedback echo: the first echo preDelayMs + loopMs late, then one every loopMs, each feedback
// times the one before, all scaled by wet.
class ReverbTail : public Effect
{
public:
    ReverbTail(unsigned int preDelayMs, float wet, unsigned int loopMs, float feedback);
    ~ReverbTail() override;

    void process(float* dst, float const* src, unsigned int frames) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::audio::effects
