#pragma once

#include "platform/screen/image.h"

#include <cstdint>
#include <optional>

// Still images of the desktop, of single windows, and the current mouse cursor. Every function may be called from
// any thread and never throws; failures give a null image or no value.
namespace platform::screen {

// The desktop's pixels in the given rectangle of root-window coordinates. Parts of the rectangle that lie off the
// root window are opaque black. A null image for an empty rectangle or when no display server can be reached.
Image captureArea(int x, int y, int width, int height);

// The contents of one window (an X11 window id), without any frame its window manager put round it. A window
// that is redirected by a compositor (or by anybody else through XComposite) is read from its own off-screen
// picture, so windows lying over it do not show; other windows are read from the screen, and the parts of them
// that lie off the screen are transparent. A null image when the window does not exist, is not viewable, has no
// contents (input only) or is not kept in 32-bit pixels.
Image captureWindow(std::uint32_t window);
// The same picture written into the given image, over what it held: its memory is used again when the size is
// unchanged, so that a capture repeated for every frame allocates nothing. False, with the image's contents
// unspecified, where the other form gives a null image (and for a null image pointer).
bool captureWindow(std::uint32_t window, Image* image);

struct Cursor
{
    // Where the pointer is, in root-window coordinates.
    int x = 0;
    int y = 0;
    // The point of the image that lies on the pointer position.
    int hotX = 0;
    int hotY = 0;
    Image image;
};

// The cursor the server shows now, with its image; no value without a display server or the XFixes extension.
std::optional<Cursor> currentCursor();

} // namespace platform::screen
