#pragma once

#include <QImage>
#include <QRect>

#include <cstddef>
#include <memory>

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

// Frame memory for a stream of pictures of one size, written again once no image refers to it, so that a capture
// running at a steady size makes no fresh buffer (and faults in no fresh pages) per frame. The images it gives share
// their memory with nobody else; when the last copy of one goes, its buffer comes back here, unless the frames have
// changed size meanwhile or the recycler is gone, in which case it is freed. Its users take pictures on one thread;
// images may be let go on any thread.
class FrameRecycler
{
public:
    // Keeps at most that many idle buffers; the buffers held by images are not counted.
    explicit FrameRecycler(std::size_t spareBuffers = 3);
    // Buffers still held by images are freed when they are let go, never used again.
    ~FrameRecycler();
    FrameRecycler(FrameRecycler const&) = delete;
    FrameRecycler& operator=(FrameRecycler const&) = delete;

    // captureWindow() into a recycled buffer; a null image where that gives one.
    QImage captureWindow(unsigned int windowNumber);
    // An image of that size filled with the colour, in a recycled buffer; a null image for an empty size or when
    // the memory cannot be had.
    QImage filled(QSize const& size, QRgb color);

    // The idle buffers kept now.
    std::size_t spareCount() const;

private:
    struct Pool;
    std::shared_ptr<Pool> d;
};

// Draws the current system cursor at its position relative to area's top-left, its hot spot on that position.
// With devicePixels the position is multiplied by the primary screen's device pixel ratio and the image keeps its
// pixel size; otherwise the image is scaled down by that ratio. Draws nothing when the system gives no cursor
// image. Throws std::invalid_argument for a null painter.
void drawCursor(QPainter* painter, QRect const& area, bool devicePixels);

} // namespace core::video::helpers
