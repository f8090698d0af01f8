#include "core/facade/effect_catalog.h"

#include "libcore/video/effects/explorer.h"

namespace core::facade {

namespace {

using core::video::effects::Explorer;

Explorer* explorer()
{
    return Explorer::isInitialized() ? Explorer::instance() : nullptr;
}

} // namespace

bool EffectCatalog::addEffectToPack(QString const& path, int packId)
{
    Explorer* catalogue = isAvailable() ? explorer() : nullptr;
    if (!catalogue)
        return false;
    catalogue->addEffect(path, packId);
    return true;
}

} // namespace core::facade
