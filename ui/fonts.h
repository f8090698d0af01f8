#pragma once

class QFont;

namespace ui::fonts {

// The interface's fonts on the family "Roboto", one factory per text role. Each role asks for the face one step
// lighter than its name says ("Thin" for light, "Light" for regular, "Regular" for medium and widget titles,
// "Medium" for bold), which is how the design's weights look on screen.
//
// The plain forms take a design size n and give the pixel size DPIY(n + 3), so that text follows the screen's DPI;
// each is its Px twin called with that value. The Px forms take the pixel size itself.
QFont light(int size);
QFont lightPx(int pixels);
QFont regular(int size);
QFont regularPx(int pixels);
// "Medium" at weight 75.
QFont bold(int size);
QFont boldPx(int pixels);
QFont medium(int size);
QFont mediumPx(int pixels);
// "Regular" at weight 65: between medium and bold where the face has it.
QFont widgetTitle(int size);
QFont widgetTitlePx(int pixels);
// Italic exists only at a pixel size.
QFont italicPx(int pixels);

} // namespace ui::fonts
