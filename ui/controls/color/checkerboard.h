#pragma once

#include <QBrush>

namespace ui::controls::color {

// The tiling brush that translucent colours are shown over: a two-by-two pattern of square cells of the given
// side in pixels, "#FFFFFF" with the top-left and the bottom-right cell "#EDEDED".
QBrush checkerboardBrush(int cell);

} // namespace ui::controls::color
