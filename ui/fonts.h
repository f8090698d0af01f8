#pragma once

class QFont;

namespace ui::fonts {

// The interface's Roboto at a pixel size, in the face the design calls medium.
QFont mediumPx(int pixels);

} // namespace ui::fonts
