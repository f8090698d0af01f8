#include "libcore/video/effects/dummy_effect.h"

namespace core::video::effects {

DummyEffect::DummyEffect() : AbstractEffect(EffectType::Dummy, EngineType::None, EffectHash()) {}

void DummyEffect::draw(QImage*, VideoBoxEffectContext*) {}

} // namespace core::video::effects
