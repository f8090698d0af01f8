#include "ui/helpers/crop.h"

#include "libcore/settings/types/source_type.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/source.h"
#include "ui/dialogs/source_properties_dialog.h"

namespace ui::crop {

namespace {

using core::video::source::info::Info;
using core::video::source::info::Type;

// The player's activated item when its source is playing and its kind can be cropped.
QSharedPointer<Info> croppableActivatedItem(core::video::layer::ILayer* layer)
{
    if (!layer)
        return nullptr;
    core::video::player::IPlayer* const player = layer->player();
    if (!player || player->isCreatingSomething())
        return nullptr;
    auto const playlist = player->playlist();
    int const activated = player->activatedItem();
    if (!playlist || !playlist->isItemExist(activated) || !player->currentSource())
        return nullptr;
    QSharedPointer<Info> item = playlist->item(activated);
    if (!item || !core::video::source::info::canSourceBeCropped(item->type()))
        return nullptr;
    return item;
}

} // namespace

bool canLayerBeCropped(core::video::layer::ILayer* layer, int index)
{
    if (!layer || !layer->player())
        return false;
    core::video::player::IPlayer* const player = layer->player();
    auto const playlist = player->playlist();
    int const item = index < 0 ? player->activatedItem() : index;
    if (!playlist || !playlist->isItemExist(item))
        return false;
    QSharedPointer<Info> const info = playlist->item(item);
    return info && core::video::source::info::canSourceBeCropped(info->type());
}

void showCropDialog(core::video::ICore* core, QSharedPointer<core::video::layer::ILayer> const& layer)
{
    if (!core)
        return;
    QSharedPointer<Info> const item = croppableActivatedItem(layer.data());
    if (!item)
        return;
    ui::dialogs::SourcePropertiesDialog dialog(core, layer);
    if (item->type() == Type::Camera && dialog.isEmpty())
        return;
    dialog.showDialog(-1);
}

void resetCrop(core::video::layer::ILayer* layer)
{
    if (!croppableActivatedItem(layer))
        return;
    layer->player()->currentSource()->setCroppedRect(core::video::source::Source::defaultCroppedRect());
}

} // namespace ui::crop
