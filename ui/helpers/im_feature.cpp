/*
 * Tells whether instant messaging is available, from the hidden features.
 */
#include "ui/helpers/im_feature.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/feature/ui_feature_manager.h"

namespace ui::misc {

bool isIMFeatureEnabled()
{
    static bool const enabled = [] {
        core::feature::FeatureManager* const features = core::feature::manager();
        auto const ui = features ? features->uiFeatureManager() : nullptr;
        core::feature::IHiddenFeatures const* const hidden = ui ? ui->hiddenFeatures() : nullptr;
        // A null at any step of the chain counts as enabled, and a first call made that early
        // keeps this answer.
        return !(hidden && hidden->disableInstantMessaging());
    }();
    return enabled;
}

} // namespace ui::misc
