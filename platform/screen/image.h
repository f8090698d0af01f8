#pragma once

#include <cstdint>
#include <vector>

namespace platform::screen {

// Pixels taken from the display server: rows of 32-bit words 0xAARRGGBB in the machine's byte order, alpha
// premultiplied, bytesPerRow apart. Opaque sources (every window of depth 24) come out with alpha 255.
struct Image
{
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    std::vector<std::uint8_t> data;

    bool isNull() const { return width <= 0 || height <= 0 || data.empty(); }
    std::uint32_t pixel(int x, int y) const;
};

} // namespace platform::screen
