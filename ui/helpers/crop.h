#pragma once

#include <QSharedPointer>

namespace core::video {
class ICore;
namespace layer {
class ILayer;
}
} // namespace core::video

// Cropping the source a layer plays, from the interface. The item that counts is the player's activated one.
namespace ui::crop {

// Whether the playlist item (a negative index: the activated item) is of a kind that can be cropped; false for a
// null layer or an item the playlist lacks.
bool canLayerBeCropped(core::video::layer::ILayer* layer, int index = -1);

// Opens the source properties dialog, which edits the crop, and returns once it is closed. Nothing while the player
// is still creating its source, without a playing source, for a kind that cannot be cropped, or for a camera whose
// dialog has nothing to show.
void showCropDialog(core::video::ICore* core, QSharedPointer<core::video::layer::ILayer> const& layer);

// Gives the playing source its whole frame back, on the same conditions.
void resetCrop(core::video::layer::ILayer* layer);

} // namespace ui::crop
