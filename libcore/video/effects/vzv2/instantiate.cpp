#include "libcore/video/effects/vzv2/instantiate.h"

#include "libcore/settings/types/effect_hash.h"
#include "libcore/video/effects/vzv2/face/face_effect.h"
#include "libcore/video/effects/vzv2/group_effect.h"
#include "libcore/video/effects/vzv2/info.h"
#include "libcore/video/effects/vzv2/objects/animated_object_effect.h"
#include "libcore/video/effects/vzv2/objects/lower_third_effect.h"
#include "libcore/video/effects/vzv2/objects/object_effect.h"
#ifdef VZ_INSTANTIATOR_HAVE_VZV2_FACE_MASK
#include "libcore/video/effects/vzv2/face/face_mask_effect.h"
#endif

#include <stdexcept>

namespace core::video::effects::vzv2 {

std::unique_ptr<AbstractEffect> instantiate(QString const& path, QByteArray const& settings)
{
    // With the preview: a package without its previews is no effect.
    Info const info = generateInfoByEffectPath(path, false);
    EffectHash const hash = calculateHash(path);
    switch (info.type) {
    case EngineType::Object:
        return std::make_unique<ObjectEffect>(hash, path, info.typeName == QLatin1String("fullscreen_object"),
                                              settings);
    case EngineType::Animation:
        return std::make_unique<AnimatedObjectEffect>(hash, path, settings);
    case EngineType::Face:
        return std::make_unique<FaceEffect>(hash, path);
    case EngineType::Lowers:
        return std::make_unique<LowerThirdEffect>(hash, path);
#ifdef VZ_INSTANTIATOR_HAVE_VZV2_FACE_MASK
    case EngineType::FaceModifications:
        return std::make_unique<FaceMaskEffect>(hash, path);
#endif
    case EngineType::Group:
        return std::make_unique<GroupEffect>(hash, path, settings);
    default:
        break;
    }
    throw std::runtime_error("Unsupported vzv2 effect type.");
}

} // namespace core::video::effects::vzv2
