#pragma once

#include "core/core/core.h"
#include "core/facade/layers.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"

#include <QSharedPointer>

#include <optional>

namespace core::facade::detail {

// The engine's scene collection, which every facade that names scenes reaches through the video engine; null while
// there is none.
inline core::video::box::ICollection* collectionOf(core::Core& root)
{
    core::video::ICore* const video = root.videoCore();
    return video ? video->boxCollection() : nullptr;
}

// The scene of the collection's ID; null for a negative, unknown or removed one.
inline core::video::box::IBox* sceneOf(core::Core& root, int sceneId)
{
    core::video::box::ICollection* const boxes = sceneId >= 0 ? collectionOf(root) : nullptr;
    return boxes ? boxes->boxByID(sceneId) : nullptr;
}

// The engine's layer of the Layers facade's ID: the layer at the ID's place in its scene's list, while it is in a
// scene; else null.
inline QSharedPointer<core::video::layer::ILayer> layerOf(core::Core& root, Layers const& layers, int layerId)
{
    std::optional<LayerInfo> const info = layers.layer(layerId);
    core::video::box::IBox* const found = info ? sceneOf(root, info->sceneId) : nullptr;
    if (!found)
        return nullptr;
    int const index = layers.order(info->sceneId).indexOf(layerId);
    if (index < 0)
        return nullptr;
    // The same places as Layers::order, which lists the living entries only.
    int place = 0;
    for (QSharedPointer<core::video::layer::ILayer> const& candidate : found->layers()) {
        if (!candidate)
            continue;
        if (place++ == index)
            return candidate;
    }
    return nullptr;
}

} // namespace core::facade::detail
