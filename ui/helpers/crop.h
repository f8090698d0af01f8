#pragma once

namespace core::facade {
class Facades;
}

// Cropping the source a layer plays, from the interface. The layer is named by the Layers facade's ID; the item that
// counts is the one the layer plays.
namespace ui::crop {

// Opens the source properties dialog, which edits the crop, and returns once it is closed. Nothing for a layer gone,
// while the player is still creating its source, without a playing source, for a kind that cannot be cropped, or
// for a camera whose dialog has nothing to show.
void showCropDialog(core::facade::Facades* core, int layerId);

// Gives the playing source its whole frame back, on the same conditions.
void resetCrop(core::facade::Facades* core, int layerId);

} // namespace ui::crop
