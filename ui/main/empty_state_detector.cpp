/*
 * Decides whether the watched scene still has nothing in it and emits changed() when that answer
 * flips. Facade signals and setScene() alike end in updateState(), which reads the facades afresh
 * instead of keeping counts from the signals. The signal handlers first drop reports about other
 * scenes. As delivery is queued, they see the state at delivery, not at emission.
 */
#include "ui/main/empty_state_detector.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/scenes.h"

#include <QList>

namespace ui::main {

struct EmptyVideoBoxDetector::Impl
{
    explicit Impl(core::facade::Facades* core)
        : scenes(core ? &core->scenes() : nullptr), layers(core ? &core->layers() : nullptr)
    {}

    // Whether a report about the layer concerns the watched scene.
    bool holds(int layerId) const
    {
        // Looked up at delivery time, so a layer already gone gives no value and its report is
        // ignored. The pointer is used unchecked because the connections leading here are made
        // only when both facades exist.
        std::optional<core::facade::LayerInfo> const layer = layers->layer(layerId);
        return layer && layer->sceneId == scene;
    }

    core::facade::Scenes* const scenes;
    core::facade::Layers* const layers;
    int scene = -1;
    // Starts as the answer for no scene, so the first changed() comes only once a scene with
    // content is found.
    bool empty = true;
};

EmptyVideoBoxDetector::EmptyVideoBoxDetector(core::facade::Facades* core) : d(std::make_unique<Impl>(core))
{
    if (!d->scenes || !d->layers)
        return;
    auto const queued = Qt::QueuedConnection;
    connect(
        d->layers, &core::facade::Layers::layersChanged, this,
        [this](int sceneId) {
            if (sceneId == d->scene)
                updateState();
        },
        queued);
    auto const ofLayer = [this](int layerId) {
        if (d->scene >= 0 && d->holds(layerId))
            updateState();
    };
    // A layer that became a playlist layer reports a new name; its items report a playlist change.
    connect(
        d->layers, &core::facade::Layers::nameChanged, this,
        [ofLayer](int layerId, QString const&) { ofLayer(layerId); }, queued);
    connect(d->layers, &core::facade::Layers::playlistChanged, this, ofLayer, queued);
    connect(
        d->scenes, &core::facade::Scenes::objectsChanged, this,
        [this](int sceneId) {
            if (sceneId == d->scene)
                updateState();
        },
        queued);
    connect(
        d->scenes, &core::facade::Scenes::removed, this,
        [this](int sceneId) {
            if (sceneId == d->scene)
                updateState();
        },
        queued);
}

EmptyVideoBoxDetector::~EmptyVideoBoxDetector() = default;

void EmptyVideoBoxDetector::setScene(int id)
{
    if (id < 0 || id == d->scene)
        return;
    d->scene = id;
    updateState();
}

int EmptyVideoBoxDetector::scene() const
{
    return d->scene;
}

bool EmptyVideoBoxDetector::isEmpty() const
{
    return d->empty;
}

void EmptyVideoBoxDetector::updateState()
{
    bool empty = true;
    if (d->scene >= 0 && d->layers && d->scenes) {
        // Listing the layers also makes the layers' facade follow each of them.
        QList<core::facade::LayerInfo> const layers = d->layers->layers(d->scene);
        for (core::facade::LayerInfo const& layer : layers) {
            // A playlist layer counts as content even while its playlist has no items.
            if (layer.playlist || !d->layers->playlist(layer.id).isEmpty()) {
                empty = false;
                break;
            }
        }
        if (empty && d->scenes->objectCount(d->scene) > 0)
            empty = false;
        // Blank layers count by number: none or one still reads as empty, two do not, since 2 < 2
        // is false.
        if (empty)
            empty = layers.size() < 2;
    }
    if (empty == d->empty)
        return;
    // Stored before the signal, so a slot that calls isEmpty() gets the new answer.
    d->empty = empty;
    emit changed();
}

} // namespace ui::main

#include "moc_empty_state_detector.cpp"
