#include "libcore/video/effects/vzv2/face/face_mask_effect.h"

#include <stdexcept>

// Interim: not built yet.
namespace core::video::effects::vzv2 {

struct FaceMaskEffect::Impl
{
};

FaceMaskEffect::FaceMaskEffect(EffectHash const& hash, QString const& path)
    : AbstractEffect(EffectType::Vzv2FaceMask, EngineType::Face, hash)
{
    throw std::runtime_error("Face masks are not built yet.");
}

FaceMaskEffect::~FaceMaskEffect() = default;

void FaceMaskEffect::draw(QImage*, VideoBoxEffectContext*) {}

} // namespace core::video::effects::vzv2
