/*
 * Opens the crop dialog for a layer, or resets its crop, through the Layers facade.
 */
#include "ui/helpers/crop.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "libcore/settings/types/source_type.h"
#include "ui/dialogs/source_properties_dialog.h"

namespace ui::crop {

void showCropDialog(core::facade::Facades* core, int layerId)
{
    if (!core || !core->layers().canCropActiveItem(layerId))
        return;
    std::optional<core::facade::LayerInfo> const layer = core->layers().layer(layerId);
    if (!layer)
        return;
    ui::dialogs::SourcePropertiesDialog dialog(core, layerId);
    // The dialog has to exist before it can be asked whether it is empty. Kinds other than the
    // camera are shown without that question.
    if (layer->kind == core::video::source::info::Type::Camera && dialog.isEmpty())
        return;
    dialog.showDialog(-1);
}

void resetCrop(core::facade::Facades* core, int layerId)
{
    if (core)
        core->layers().resetCrop(layerId);
}

} // namespace ui::crop
