#pragma once

class QFont;

namespace ui::common::theme::fonts {

// Roboto at a pixel size. Each takes the face one step lighter than its name says ("Thin" for light, "Light" for
// regular, "Regular" for medium, "Medium" for bold), which is how the design's weights look on screen. A size below
// 1 keeps the font's default size.
QFont lightPx(int pixels);
QFont regularPx(int pixels);
QFont mediumPx(int pixels);
QFont boldPx(int pixels);
QFont italicPx(int pixels);

} // namespace ui::common::theme::fonts
