/*
 * Translates an engine scene and layer into the IDs of the Layers facade, and places or appends
 * source choices through them. The match is by position: the scene holding the layer is found
 * first, then the layer's index there picks an entry from the facade's order for that scene.
 * Nothing is cached, so each call works on the present state, and a missing application, scene or
 * layer ends in a default result, 0 or false.
 */
#include "ui/common/source_menu/opener_ids.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "ui/application.h"

namespace ui::common {

namespace {

using LayerPtr = QSharedPointer<core::video::layer::ILayer>;

core::facade::Facades* openerFacades()
{
    ui::Application* const application = ui::app();
    return application ? application->core() : nullptr;
}

// The facade lists a scene's layers in the scene's own drawing order, so the layer's place among the scene's
// layers is its place among the facade's IDs of that scene.
int layerIdIn(core::facade::Layers& layers, core::video::box::IBox* box, LayerPtr const& layer)
{
    if (!box || !layer)
        return 0;
    int const at = box->layers().indexOf(layer);
    // A layer that is not in the scene has index -1 and gets 0. Index 2 in an order of 7, 9, 12
    // gives 12, and an index past the end gives 0 as well.
    return at < 0 ? 0 : layers.order(box->id()).value(at, 0);
}

core::video::box::IBox* sceneHolding(core::facade::Facades& root, LayerPtr const& layer)
{
    core::video::ICore* const video = root.videoCore();
    core::video::box::ICollection* const boxes = video ? video->boxCollection() : nullptr;
    if (!boxes || !layer)
        return nullptr;
    // Listed scenes are searched first and the global one only after them; an ID that yields no
    // scene is skipped.
    for (int const id : boxes->allBoxIDs())
        if (core::video::box::IBox* const box = boxes->boxByID(id))
            if (box->layers().contains(layer))
                return box;
    core::video::box::IBox* const global = boxes->globalBox();
    return global && global->layers().contains(layer) ? global : nullptr;
}

} // namespace

SourceMenu::LayerMenuInfo menuInfoOf(core::video::box::IBox* box, LayerPtr const& layer)
{
    SourceMenu::LayerMenuInfo info;
    core::facade::Facades* const root = openerFacades();
    if (!box || !root)
        return info;
    info.sceneId = box->id();
    info.layerId = layerIdIn(root->layers(), box, layer);
    return info;
}

int layerIdOf(LayerPtr const& layer)
{
    core::facade::Facades* const root = openerFacades();
    return root ? layerIdIn(root->layers(), sceneHolding(*root, layer), layer) : 0;
}

bool placeSourcesOn(LayerPtr const& layer, QList<core::facade::SourceChoice> const& choices)
{
    core::facade::Facades* const root = openerFacades();
    int const id = layerIdOf(layer);
    // An unknown layer has ID 0 and stops here, before the facade is asked to change anything.
    return root && id > 0 && root->layers().placeSources(id, choices);
}

bool appendSourcesTo(LayerPtr const& layer, QList<core::facade::SourceChoice> const& choices)
{
    core::facade::Facades* const root = openerFacades();
    int const id = layerIdOf(layer);
    return root && id > 0 && root->layers().appendSources(id, choices);
}

} // namespace ui::common
