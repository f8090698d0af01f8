#pragma once

#include "platform/screen/image.h"
#include "platform/screen/x_connection.h"

#include <cstddef>
#include <cstdint>

// Reading pixels out of the server; not part of the layer's interface, but open to its tests.
namespace platform::screen::x11 {

// Maps a System V shared memory segment of that size; null when it cannot. The segment goes where the mapping of an
// ordinary mmap was just made, so that tools that follow memory by its mappings (the thread sanitizer) see fresh
// memory and not whatever last lived at that address.
void* mapSegment(int id, std::size_t size);

enum class Transfer
{
    // Shared memory where the server offers it, else the socket.
    Any,
    SharedMemory,
    Socket,
};

// The pixels of a rectangle of a drawable (window or pixmap), which must lie wholly inside it. visual names the
// colour layout; 0 takes the one the server reports for the drawable, or for a pixmap the first TrueColor visual
// of its depth. False on an X error, a transfer that is not available, or pixels that are not 32 bits wide. The
// pixels are written over what the image held, its vector keeping its memory when the size is unchanged (every byte
// is written, none cleared first); after a failure the image's contents are unspecified.
bool readDrawable(Connection const& connection, xcb_drawable_t drawable, int x, int y, int width, int height,
                  xcb_visualid_t visual, Transfer transfer, Image* image);

// Turns ZPixmap rows of the given layout into Image form, over what the image held. False unless the layout has 32
// bits per pixel.
bool convertPixels(std::uint8_t const* source, int width, int height, int sourceBytesPerRow, std::uint8_t depth,
                   PixelLayout const& layout, bool littleEndian, Image* image);

} // namespace platform::screen::x11
