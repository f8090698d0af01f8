#pragma once

#include <QImage>
#include <QRect>

class QPainter;

// Still images of the desktop and of single windows, with the mouse cursor drawn in. Rectangles are in global
// desktop points: pixels of the root window divided by the primary screen's device pixel ratio, which is 1 unless
// Qt's own scaling is on. These run on the thread that asks for the image.
namespace core::video::helpers {

// The primary display's geometry; a null rectangle when there is no display.
QRect screenRect();
// The union of the bounds of the displays that do not mirror another one; a null rectangle when there is none.
QRect fullScreenRect();

// The desktop within rect: opaque black wherever no display lies, the cursor drawn over it when captureCursor is
// set (the desktop settings' cursor capture, on by default). A null image when rect is not valid (right before
// left or bottom above top) or too large to allocate.
QImage screenshot(QRect const& rect, bool captureCursor = true);
// screenshot() of screenRect().
QImage snapshot(bool captureCursor = true);

// An image of just that window (an X11 window id), without its frame, in premultiplied 32-bit ARGB; a null image
// when there is no such window, it shows nothing, or its pixels are not 32 bits wide.
QImage captureWindow(unsigned int windowNumber);

// Draws the current system cursor at its position relative to area's top-left, its hot spot on that position.
// With devicePixels the position is multiplied by the primary screen's device pixel ratio and the image keeps its
// pixel size; otherwise the image is scaled down by that ratio. Draws nothing when the system gives no cursor
// image. Throws std::invalid_argument for a null painter.
void drawCursor(QPainter* painter, QRect const& area, bool devicePixels);

} // namespace core::video::helpers
