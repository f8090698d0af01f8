// What the movie controls over a layer reach of its player: the looping mode, the volume and whether the source it
// shows opened.

#include "core/facade/layers.h"

#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/i_player.h"
#include "libcore/video/player/player.h"
#include "libcore/video/source/source.h"

#include <QSharedPointer>

#include <algorithm>

namespace core::facade {

namespace {

using core::video::player::IPlayer;

// The player of a living layer; null for a layer gone.
core::video::player::Player* playerOf(QSharedPointer<core::video::layer::ILayer> const& layer)
{
    return layer ? layer->player() : nullptr;
}

} // namespace

void Layers::connectMovieControls(int layerId, QObject* object)
{
    auto* const player = qobject_cast<IPlayer*>(object);
    if (!player)
        return;
    // The player lives on this thread; a layer gone meanwhile takes its player, and these connections, with it.
    connect(player, &IPlayer::loopingModeChanged, this,
            [this, layerId](IPlayer::LoopingMode mode) { emit loopingModeChanged(layerId, int(mode)); });
    connect(player, &IPlayer::volumeChanged, this,
            [this, layerId](float volume) { emit volumeChanged(layerId, double(volume)); });
}

std::optional<int> Layers::loopingMode(int layerId) const
{
    core::video::player::Player const* const player = playerOf(livingLayer(layerId));
    if (!player)
        return std::nullopt;
    return int(player->loopingMode());
}

bool Layers::stepLoopingMode(int layerId)
{
    core::video::player::Player* const player = playerOf(livingLayer(layerId));
    if (!player)
        return false;
    player->setNextLoopingMode();
    return true;
}

std::optional<double> Layers::volume(int layerId) const
{
    core::video::player::Player const* const player = playerOf(livingLayer(layerId));
    if (!player)
        return std::nullopt;
    return double(player->volume());
}

bool Layers::setVolume(int layerId, double volume)
{
    core::video::player::Player* const player = playerOf(livingLayer(layerId));
    if (!player)
        return false;
    player->setVolume(float(std::clamp(volume, 0.0, 1.0)));
    return true;
}

bool Layers::activeSourceFailed(int layerId) const
{
    core::video::player::Player const* const player = playerOf(livingLayer(layerId));
    QSharedPointer<core::video::source::Source> const source = player ? player->currentSource() : nullptr;
    return source && source->state() == core::video::source::Source::Failed;
}

} // namespace core::facade
