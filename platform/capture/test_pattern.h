#pragma once

// Inside the capture layer: the synthetic cameras' picture.

#include <cstddef>
#include <cstdint>

namespace platform::capture {

// Draws the pattern of frame counter into 4-byte BGRA pixels: the counter's 32 bits as black and white blocks
// across the top eighth, colour bars below with a white bar that moves 8 pixels a frame.
void drawTestPattern(std::uint8_t* bgra, int width, int height, std::size_t stride, std::uint32_t counter);

} // namespace platform::capture
