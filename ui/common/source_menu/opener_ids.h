#pragma once

#include "ui/common/source_menu/source_menu.h"

#include <QList>
#include <QSharedPointer>

namespace core::video::box {
class IBox;
}
namespace core::video::layer {
class ILayer;
}

namespace ui::common {

// For the openers of the source menu that still hold the engine's scene and layer: the IDs the menu and the Layers
// facade name them by, and the facade's placing of the menu's choices on such a layer. Each goes once its openers
// hold the IDs themselves.

// The scene's ID and the layer's ID in it; -1 and 0 for what is null, gone, or no layer of that scene.
SourceMenu::LayerMenuInfo menuInfoOf(core::video::box::IBox* box,
                                     QSharedPointer<core::video::layer::ILayer> const& layer);
// The Layers facade's ID of the layer, in whichever scene it is; 0 for none or one gone.
int layerIdOf(QSharedPointer<core::video::layer::ILayer> const& layer);
// Layers::placeSources() on the layer: its playlist becomes the choices on offer, and plays.
bool placeSourcesOn(QSharedPointer<core::video::layer::ILayer> const& layer,
                    QList<core::facade::SourceChoice> const& choices);
// Layers::appendSources() on the layer: the choices on offer go after its playlist's items.
bool appendSourcesTo(QSharedPointer<core::video::layer::ILayer> const& layer,
                     QList<core::facade::SourceChoice> const& choices);

} // namespace ui::common
