#pragma once

#include "libcore/audio/effects/effect.h"

#include <memory>

namespace core::audio::effects {

// Three voices at once: the input 20 ms late, one 20 % higher and one 20 % lower.
class Monster : public Effect
{
public:
    Monster();
    ~Monster() override;

    void process(float* dst, float const* src, unsigned int frames) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::audio::effects
