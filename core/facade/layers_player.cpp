// What the video player settings reach of a layer: whether it is a playlist layer, and its player's shuffle.

#include "core/facade/layers.h"

#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/i_player.h"
#include "libcore/video/player/player.h"

#include <QSharedPointer>
#include <QWeakPointer>

namespace core::facade {

void Layers::connectPlayerSettings(int layerId)
{
    QSharedPointer<core::video::layer::ILayer> const layer = livingLayer(layerId);
    if (!layer)
        return;
    using core::video::layer::ILayer;
    QWeakPointer<ILayer> const weak = layer.toWeakRef();
    // The layer and its player live on this thread; a layer gone takes these connections with it.
    connect(layer.data(), &ILayer::playlistTypeChanged, this, [this, layerId, weak] {
        if (QSharedPointer<ILayer> const living = weak.toStrongRef())
            emit playlistModeChanged(layerId, living->isPlaylist());
    });
    if (core::video::player::Player* const player = layer->player())
        connect(player, &core::video::player::IPlayer::shuffleChanged, this,
                [this, layerId](bool shuffled) { emit shuffleChanged(layerId, shuffled); });
}

std::optional<bool> Layers::isPlaylistLayer(int layerId) const
{
    QSharedPointer<core::video::layer::ILayer> const layer = livingLayer(layerId);
    if (!layer)
        return std::nullopt;
    return layer->isPlaylist();
}

bool Layers::setShuffled(int layerId, bool shuffled)
{
    QSharedPointer<core::video::layer::ILayer> const layer = livingLayer(layerId);
    core::video::player::Player* const player = layer ? layer->player() : nullptr;
    if (!player)
        return false;
    if (shuffled)
        player->enableShuffle();
    else
        player->disableShuffle();
    return true;
}

} // namespace core::facade
