#pragma once

#include "libcore/video/effects/abstract_effect.h"

namespace core::video::effects {

// Stands in for an effect whose file could not be built, so that a stack item always has an effect object. It has
// no hash and draws nothing.
class DummyEffect : public AbstractEffect
{
public:
    DummyEffect();

    void draw(QImage* image, VideoBoxEffectContext* context) override;
};

} // namespace core::video::effects
