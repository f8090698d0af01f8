#include "libcore/video/effects/vze/instantiate.h"

#include "libcore/settings/types/effect_hash.h"
#include "libcore/video/effects/vze/face_effect.h"
#include "libcore/video/effects/vze/info.h"
#include "libcore/video/effects/vze/object_effect.h"

#include <stdexcept>

namespace core::video::effects::vze {

std::unique_ptr<AbstractEffect> instantiate(QString const& path, QByteArray const& settings)
{
    Info const info = generateInfoByEffectPath(path, false);
    EffectHash const hash = calculateHash(path);
    // The header's Type enumerators of info.h carry the classes' names, so the classes are named as classes here.
    switch (info.type) {
    case EngineType::Object:
        return std::make_unique<class ObjectEffect>(hash, path, settings);
    case EngineType::Face:
        return std::make_unique<class FaceEffect>(hash, path);
    default:
        throw std::runtime_error("Unsupported vze effect type.");
    }
}

} // namespace core::video::effects::vze
