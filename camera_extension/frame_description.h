#pragma once

#include <cstdint>

namespace camera_extension {

// FourCC codes of the two 8-bit layouts the frame path handles, as the media framework spells them.
constexpr std::uint32_t kPixelFormatBGRA = 0x42475241; // 'BGRA': bytes B, G, R, A
constexpr std::uint32_t kPixelFormatRGBA = 0x52474241; // 'RGBA': bytes R, G, B, A

// One picture in memory that somebody else owns.
struct FrameDescription
{
    std::uint8_t* buffer = nullptr;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t bytesPerRow = 0;
    std::uint32_t pixelFormatType = 0;
};

} // namespace camera_extension
