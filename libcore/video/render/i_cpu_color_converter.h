#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace core::video::render {

// Where one plane of a source frame lies inside the frame's single block of memory.
struct CpuSourcePlane
{
    std::size_t offset = 0; // from the first byte of the frame
    int stride = 0;         // bytes from one row to the next
    int rowBytes = 0;       // bytes a row is read for
    int rows = 0;
};

// The planes a colour converter reads for a frame of one geometry, one after another in one block.
struct CpuSourceLayout
{
    std::array<CpuSourcePlane, 3> planes{};
    int planeCount = 0;

    // Bytes from the first byte of the frame to the last one read.
    std::size_t byteCount() const;
};

// Turns one frame in main memory into 32-bit ARGB (bytes B, G, R, A in memory).
class ICpuColorConverter
{
public:
    virtual ~ICpuColorConverter() = default;

    // Writes width x height pixels into the destination. The source stride is the stride of the first plane; the
    // other planes of a planar format follow it as sourceLayout() places them. Throws std::invalid_argument for a
    // geometry sourceLayout() refuses, a null pointer or a destination stride below width x 4 bytes; the caller
    // guarantees that the source holds sourceLayout().byteCount() bytes.
    virtual void convert(std::uint8_t const* source, int sourceStride, std::uint8_t* destination, int destinationStride,
                         int width, int height) const = 0;
    // What convert() reads for that geometry. Throws std::invalid_argument for a size below 1 x 1, a stride too
    // short for a row of its plane, or a frame beyond 2 GiB.
    virtual CpuSourceLayout sourceLayout(int sourceStride, int width, int height) const = 0;
};

} // namespace core::video::render
