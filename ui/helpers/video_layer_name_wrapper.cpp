#include "ui/helpers/video_layer_name_wrapper.h"

#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/i_player.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/info.h"

#include <QCoreApplication>

namespace ui::helpers {

struct VideoLayerNameWrapper::Impl
{
    explicit Impl(VideoLayerNameWrapper* owner) : owner(owner) {}

    core::video::player::IPlayer* player() const { return layer ? layer->player() : nullptr; }

    VideoLayerNameWrapper* owner;
    QSharedPointer<core::video::layer::ILayer> layer;
};

VideoLayerNameWrapper::VideoLayerNameWrapper() : d(std::make_unique<Impl>(this)) {}

VideoLayerNameWrapper::~VideoLayerNameWrapper() = default;

void VideoLayerNameWrapper::setLayer(QSharedPointer<core::video::layer::ILayer> const& layer)
{
    if (layer == d->layer)
        return;
    if (core::video::player::IPlayer* const previous = d->player())
        disconnect(previous, nullptr, this, nullptr);
    d->layer = layer;
    if (core::video::player::IPlayer* const player = d->player())
        connect(player, &core::video::player::IPlayer::itemActivated, this, &VideoLayerNameWrapper::nameChanged);
    emit nameChanged();
}

QString VideoLayerNameWrapper::nameForLayer() const
{
    if (!d->layer)
        return QString();
    if (core::video::player::IPlayer* const player = d->player()) {
        int const item = player->activatedItem();
        QSharedPointer<core::video::player::PlayList> const playlist = player->playlist();
        if (item >= 0 && playlist && playlist->isItemExist(item))
            if (auto const info = playlist->item(item))
                return info->name();
    }
    return QCoreApplication::translate("PresetsTab", "Empty layer");
}

} // namespace ui::helpers

#include "moc_video_layer_name_wrapper.cpp"
