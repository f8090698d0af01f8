// The Layers facade's part for the sound sources panel's layer rows: a layer's sound level, whether its player
// carries sound, and its sound as the selected sound.

#include "core/facade/layers.h"
#include "core/facade/lookup_p.h"

#include "libcore/audio/i_source_object.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/player/i_player.h"
#include "libcore/video/player/player.h"

#include <QSharedPointer>

#include <algorithm>

namespace core::facade {

namespace {

using core::video::layer::ILayer;
using core::video::player::IPlayer;

core::video::ObjectController* layerSoundSelectionOf(core::Core& root)
{
    core::video::box::ICollection* const boxes = detail::collectionOf(root);
    return boxes ? boxes->objectController() : nullptr;
}

} // namespace

void Layers::connectSound(int layerId, QObject* object)
{
    auto* const player = qobject_cast<IPlayer*>(object);
    if (!player)
        return;
    // The player may tell from the thread that opened its source: queued here, as the receiver lives on this thread.
    // A layer gone meanwhile takes its player, and the connection, with it.
    connect(player, &IPlayer::hasAudioChanged, this, [this, layerId](bool hasAudio) {
        if (livingLayer(layerId))
            emit hasAudioChanged(layerId, hasAudio);
    });
}

float Layers::soundLevel(int layerId) const
{
    QSharedPointer<ILayer> const layer = livingLayer(layerId);
    core::video::player::Player* const player = layer ? layer->player() : nullptr;
    if (!player || !player->hasAudio())
        return 0.0f;
    return std::clamp(player->energy(), 0.0f, 1.0f);
}

bool Layers::selectSound(int layerId, bool edit)
{
    QSharedPointer<ILayer> const layer = livingLayer(layerId);
    core::video::ObjectController* const controller = layerSoundSelectionOf(engineRoot());
    if (!layer || !controller)
        return false;
    controller->selectAudioSource(layer);
    if (edit)
        controller->startEdit();
    return true;
}

int Layers::selectedSoundLayer() const
{
    core::video::ObjectController* const controller = layerSoundSelectionOf(engineRoot());
    QSharedPointer<core::audio::ISourceObject> const source = controller ? controller->selectedAudioSource() : nullptr;
    if (!source || source->sourceType() != core::audio::ISourceObject::VideoLayer)
        return 0;
    auto const* const layer = dynamic_cast<ILayer const*>(source.data());
    core::video::box::ICollection* const boxes = detail::collectionOf(engineRoot());
    if (!layer || !boxes)
        return 0;
    // The layer's ID is the one at its place in the scene that holds it.
    auto const idIn = [&](core::video::box::IBox* box) {
        if (!box)
            return 0;
        QList<QSharedPointer<ILayer>> const held = box->layers();
        QList<int> const ids = order(box->id());
        for (int i = 0; i < held.size() && i < ids.size(); ++i)
            if (held.at(i).data() == layer)
                return ids.at(i);
        return 0;
    };
    for (int const sceneId : boxes->allBoxIDs())
        if (int const id = idIn(boxes->boxByID(sceneId)))
            return id;
    return idIn(boxes->globalBox());
}

} // namespace core::facade
