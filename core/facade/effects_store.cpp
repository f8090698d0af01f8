// The Effects facade's way in for the effect store's downloads.

#include "core/facade/effects.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/effects/explorer.h"

namespace core::facade {

bool Effects::addEffectPackageToStack(QByteArray const& package, bool showNotification)
{
    auto* const explorer = core::video::effects::Explorer::instance();
    if (!explorer)
        return false;
    if (package.isEmpty() || package.size() > maxPackageBytes) {
        VZ_LOG(P7::Warning, vz::log::Channel::Effects)
            << "A downloaded effect package of " << package.size() << " bytes was refused";
        return false;
    }
    // The catalogue reads the whole package on its own worker pool and stores nothing of one it cannot read.
    explorer->addEffectToStack(package, showNotification);
    return true;
}

} // namespace core::facade
