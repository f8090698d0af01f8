#pragma once

#include <cstdint>

namespace core::media {

// One plane of a frame in main memory; all zeros for a plane that does not exist.
struct Plane
{
    std::uint8_t const* data = nullptr;
    std::uint64_t width = 0;  // samples
    std::uint64_t height = 0; // rows
    std::uint64_t bytesPerRow = 0;
};

// The YUV matrix of a frame's colour values; the GPU converters choose their conversion by it.
enum class YUVColorSpace : std::int32_t
{
    Default = 0,
};

} // namespace core::media
