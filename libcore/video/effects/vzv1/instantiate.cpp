/*
 * Turns a package path into a live effect in two steps: the description is read first to choose
 * the class, then the chosen constructor gets the same path.
 */
#include "libcore/video/effects/vzv1/instantiate.h"

#include "libcore/settings/types/effect_hash.h"
#include "libcore/video/effects/vzv1/border_effect.h"
#include "libcore/video/effects/vzv1/face_effect.h"
#include "libcore/video/effects/vzv1/info.h"
#include "libcore/video/effects/vzv1/object_effect.h"

#include <stdexcept>

namespace core::video::effects::vzv1 {

std::unique_ptr<AbstractEffect> instantiate(QString const& path, QByteArray const& configuration)
{
    // With false the thumbnail is read too, so a package holding neither preview.png nor
    // preview.jpg throws here.
    Info const info = generateInfoByEffectPath(path, false);
    EffectHash const hash = calculateHash(path);
    switch (info.type) {
    // A "Borders" package that carries AnimationFiles.xml arrives as Object, not Border.
    case EngineType::Object:
        return std::make_unique<ObjectEffect>(hash, path, configuration);
    case EngineType::Face:
        return std::make_unique<FaceEffect>(hash, path);
    case EngineType::Border:
        return std::make_unique<BorderEffect>(hash, path);
    default:
        throw std::runtime_error("Unsupported vzv1 effect type.");
    }
}

} // namespace core::video::effects::vzv1
