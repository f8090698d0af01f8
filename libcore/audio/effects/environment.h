#pragma once

#include "libcore/audio/effects/effect.h"

#include <memory>

namespace core::audio::effects {

// A room: the voice plus a fixed set of discrete reflections, each the input delayed and scaled.
class Environment : public Effect
{
public:
    // A fixed underlying type, so that any number a caller casts to it is a value the constructor can refuse.
    enum Type : int
    {
        Bathroom = 0,
        Auditorium = 1,
        Barrel = 2,
        StoneCorridor = 3,
        Railway = 4,
        Forest = 5,
        SmallStorage = 6
    };

    // A type outside the enumeration throws std::runtime_error.
    explicit Environment(Type type);
    ~Environment() override;

    void process(float* dst, float const* src, unsigned int frames) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::audio::effects
