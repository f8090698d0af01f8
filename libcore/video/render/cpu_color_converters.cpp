/*
 * Converts frames in main memory to four bytes per pixel, mostly through libyuv. Each convert()
 * first calls its own sourceLayout(), which checks the geometry and places the planes, then checks
 * the buffers, and only then writes. Unusable arguments end in std::invalid_argument before the
 * destination is touched; a refusal by libyuv ends in std::runtime_error. Buffer lengths are not
 * passed in, so the caller must provide at least byteCount() source bytes.
 */
#include "libcore/video/render/cpu_color_converters.h"

#include <libyuv/convert_argb.h>
#include <libyuv/planar_functions.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace core::video::render {

namespace {

// libyuv counts bytes in int; a frame beyond that would wrap inside it.
constexpr std::int64_t maxFrameBytes = std::numeric_limits<int>::max();

std::string sizeText(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

// makePlane() and byteCount() count on at least one row. libyuv also takes a negative height as a
// request to flip the picture, which this check rules out.
void requirePicture(int width, int height, char const* format)
{
    if (width < 1 || height < 1) {
        throw std::invalid_argument("Cannot convert a frame of " + sizeText(width, height) + " pixels (" + format +
                                    "): width and height must be at least 1.");
    }
}

// Works in 64 bits so that sizes are compared before anything is narrowed to int.
CpuSourcePlane makePlane(std::int64_t offset, std::int64_t stride, std::int64_t rowBytes, int rows, char const* what,
                         char const* format, int width)
{
    // A row holds at least one byte, so this refuses zero and negative strides as well.
    if (stride < rowBytes) {
        throw std::invalid_argument(std::string("The ") + what + " stride of " + std::to_string(stride) +
                                    " bytes is shorter than a row of " + std::to_string(rowBytes) + " bytes (" +
                                    format + ", width " + std::to_string(width) + ").");
    }
    // The last row counts without its padding. Tightly packed at four bytes per pixel, 23170x23170
    // ends at 2147395600 and passes, while 23171x23171 would end at 2147580964 and is refused.
    if (offset + stride * (rows - 1) + rowBytes > maxFrameBytes) {
        throw std::invalid_argument(std::string("Cannot convert a frame larger than 2 GiB (") + format + ").");
    }
    // The casts lose nothing: offset and row length lie within the limit just checked, and every
    // stride passed in began as an int.
    return CpuSourcePlane{std::size_t(offset), int(stride), int(rowBytes), rows};
}

// Checks pointers and stride only; the caller must provide destinationStride * (height - 1) +
// width * 4 bytes. The row length is computed in 64 bits because width * 4 leaves the range of int
// from 536870912 pixels on.
void requireBuffers(std::uint8_t const* source, std::uint8_t const* destination, int destinationStride, int width)
{
    if (!source || !destination) {
        throw std::invalid_argument("A colour conversion needs both a source and a destination.");
    }
    if (std::int64_t(destinationStride) < std::int64_t(width) * 4) {
        throw std::invalid_argument("The destination stride of " + std::to_string(destinationStride) +
                                    " bytes is shorter than a row of " + std::to_string(std::int64_t(width) * 4) +
                                    " bytes.");
    }
}

void requireDone(int result, char const* function)
{
    // The geometry was checked before, so a refusal here is a fault of ours, not of the frame.
    if (result != 0) {
        throw std::runtime_error(std::string("libyuv ") + function + " refused the frame.");
    }
}

// Packed formats of one plane: rowBytes per row.
CpuSourceLayout packedLayout(int stride, int width, int height, std::int64_t rowBytes, char const* format)
{
    requirePicture(width, height, format);
    CpuSourceLayout layout;
    layout.planes[0] = makePlane(0, stride, rowBytes, height, "row", format, width);
    layout.planeCount = 1;
    return layout;
}

// A row of 4:2:2 is read in whole pairs of pixels, four bytes each.
std::int64_t uyvyRowBytes(int width)
{
    // Width 4 gives 8 bytes and width 5 gives 12, as the fifth pixel still takes a whole pair.
    return (std::int64_t(width) + 1) / 2 * 4;
}

// Rounds up so that an odd edge keeps its chroma sample: 1080 gives 540, 5 gives 3 and 1 gives 1.
// The sum is 64-bit because the largest int plus 1 would overflow.
int halfUp(int value)
{
    return int((std::int64_t(value) + 1) / 2);
}

} // namespace

// The end of the plane that reaches furthest, without the padding after its last row. I420 of 5x3
// with stride 8 has planes ending at 21, 31 and 39, so 39 bytes are enough, although three full
// luma rows and four full chroma rows take 40. No planes give 0.
std::size_t CpuSourceLayout::byteCount() const
{
    std::size_t end = 0;
    for (int i = 0; i < planeCount; ++i) {
        CpuSourcePlane const& plane = planes[std::size_t(i)];
        // With zero rows, rows - 1 would turn into a huge std::size_t.
        if (plane.rows > 0) {
            end = std::max(end, plane.offset + std::size_t(plane.stride) * std::size_t(plane.rows - 1) +
                                    std::size_t(plane.rowBytes));
        }
    }
    return end;
}

void ARGB32toARGBConverter::convert(std::uint8_t const* source, int sourceStride, std::uint8_t* destination,
                                    int destinationStride, int width, int height) const
{
    // Called for its checks alone; the single plane starts at offset 0, so the layout itself is
    // not needed.
    sourceLayout(sourceStride, width, height);
    requireBuffers(source, destination, destinationStride, width);
    requireDone(libyuv::ARGBCopy(source, sourceStride, destination, destinationStride, width, height), "ARGBCopy");
}

CpuSourceLayout ARGB32toARGBConverter::sourceLayout(int sourceStride, int width, int height) const
{
    return packedLayout(sourceStride, width, height, std::int64_t(width) * 4, "ARGB32");
}

// The pixels keep their byte order, so this is a plain copy, and the fourth byte of each is
// carried over as it stands. memcpy requires that the two buffers do not overlap.
void BGRXtoARGBConverter::convert(std::uint8_t const* source, int sourceStride, std::uint8_t* destination,
                                  int destinationStride, int width, int height) const
{
    CpuSourceLayout const layout = sourceLayout(sourceStride, width, height);
    requireBuffers(source, destination, destinationStride, width);
    std::size_t const rowBytes = std::size_t(width) * 4;
    // Equal strides allow one copy, padding between the rows included. For 2x2 pixels with stride
    // 12 it takes 12 + 8 = 20 bytes, not 24.
    if (sourceStride == destinationStride) {
        // Up to the end of the last row only: a frame's buffer need not hold the padding after it.
        std::memcpy(destination, source, layout.byteCount());
        return;
    }
    for (int row = 0; row < height; ++row) {
        // The size limit was checked for the source only, so the destination offset is computed in
        // std::size_t, where a wide stride cannot overflow an int.
        std::memcpy(destination + std::size_t(row) * std::size_t(destinationStride),
                    source + std::size_t(row) * std::size_t(sourceStride), rowBytes);
    }
}

CpuSourceLayout BGRXtoARGBConverter::sourceLayout(int sourceStride, int width, int height) const
{
    return packedLayout(sourceStride, width, height, std::int64_t(width) * 4, "BGRX");
}

void UYVYtoARGB32Converter::convert(std::uint8_t const* source, int sourceStride, std::uint8_t* destination,
                                    int destinationStride, int width, int height) const
{
    sourceLayout(sourceStride, width, height);
    requireBuffers(source, destination, destinationStride, width);
    requireDone(libyuv::UYVYToARGB(source, sourceStride, destination, destinationStride, width, height), "UYVYToARGB");
}

CpuSourceLayout UYVYtoARGB32Converter::sourceLayout(int sourceStride, int width, int height) const
{
    return packedLayout(sourceStride, width, height, uyvyRowBytes(width), "UYVY");
}

void I420toARGB32Converter::convert(std::uint8_t const* source, int sourceStride, std::uint8_t* destination,
                                    int destinationStride, int width, int height) const
{
    CpuSourceLayout const layout = sourceLayout(sourceStride, width, height);
    requireBuffers(source, destination, destinationStride, width);
    CpuSourcePlane const& u = layout.planes[1];
    CpuSourcePlane const& v = layout.planes[2];
    requireDone(libyuv::I420ToARGB(source, sourceStride, source + u.offset, u.stride, source + v.offset, v.stride,
                                   destination, destinationStride, width, height),
                "I420ToARGB");
}

// The three planes must follow one another without gaps, with the chroma stride half the luma
// stride, rounded up. For 1920x1080 with stride 1920, U starts at 2073600, V at 2592000, and the
// frame ends at 3110400. A buffer with other chroma strides or offsets does not fit this
// converter.
CpuSourceLayout I420toARGB32Converter::sourceLayout(int sourceStride, int width, int height) const
{
    requirePicture(width, height, "I420");
    CpuSourceLayout layout;
    layout.planes[0] = makePlane(0, sourceStride, width, height, "luma", "I420", width);
    // Halved from the stride, not the width, so padded luma rows imply padded chroma rows. As the
    // stride is at least the width, the chroma stride always covers a chroma row.
    int const chromaStride = halfUp(sourceStride);
    int const chromaRows = halfUp(height);
    std::int64_t const uOffset = std::int64_t(sourceStride) * height;
    std::int64_t const vOffset = uOffset + std::int64_t(chromaStride) * chromaRows;
    layout.planes[1] = makePlane(uOffset, chromaStride, halfUp(width), chromaRows, "U", "I420", width);
    layout.planes[2] = makePlane(vOffset, chromaStride, halfUp(width), chromaRows, "V", "I420", width);
    layout.planeCount = 3;
    return layout;
}

void NV12toARGB32Converter::convert(std::uint8_t const* source, int sourceStride, std::uint8_t* destination,
                                    int destinationStride, int width, int height) const
{
    CpuSourceLayout const layout = sourceLayout(sourceStride, width, height);
    requireBuffers(source, destination, destinationStride, width);
    CpuSourcePlane const& uv = layout.planes[1];
    requireDone(libyuv::NV12ToARGB(source, sourceStride, source + uv.offset, uv.stride, destination, destinationStride,
                                   width, height),
                "NV12ToARGB");
}

CpuSourceLayout NV12toARGB32Converter::sourceLayout(int sourceStride, int width, int height) const
{
    requirePicture(width, height, "NV12");
    CpuSourceLayout layout;
    layout.planes[0] = makePlane(0, sourceStride, width, height, "luma", "NV12", width);
    // One U/V pair per two pixels: an odd width needs a stride of one byte more than its luma row.
    layout.planes[1] = makePlane(std::int64_t(sourceStride) * height, sourceStride, std::int64_t(halfUp(width)) * 2,
                                 halfUp(height), "chroma", "NV12", width);
    layout.planeCount = 2;
    return layout;
}

void UYVAtoARGB32Converter::convert(std::uint8_t const* source, int sourceStride, std::uint8_t* destination,
                                    int destinationStride, int width, int height) const
{
    CpuSourceLayout const layout = sourceLayout(sourceStride, width, height);
    requireBuffers(source, destination, destinationStride, width);
    requireDone(libyuv::UYVYToARGB(source, sourceStride, destination, destinationStride, width, height), "UYVYToARGB");
    CpuSourcePlane const& alpha = layout.planes[1];
    // Has to come second: UYVYToARGB fills the alpha byte with opaque, which would wipe out an
    // alpha copied earlier.
    requireDone(
        libyuv::ARGBCopyYToAlpha(source + alpha.offset, alpha.stride, destination, destinationStride, width, height),
        "ARGBCopyYToAlpha");
}

CpuSourceLayout UYVAtoARGB32Converter::sourceLayout(int sourceStride, int width, int height) const
{
    requirePicture(width, height, "UYVA");
    CpuSourceLayout layout;
    layout.planes[0] = makePlane(0, sourceStride, uyvyRowBytes(width), height, "UYVY", "UYVA", width);
    // The alpha rows are packed at one byte per pixel whatever sourceStride is, so padding in the
    // UYVY rows does not carry over. For 1920x1080 with stride 3840, alpha starts at 4147200 and
    // ends at 6220800.
    layout.planes[1] = makePlane(std::int64_t(sourceStride) * height, width, width, height, "alpha", "UYVA", width);
    layout.planeCount = 2;
    return layout;
}

} // namespace core::video::render
