#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::media {

// Pixel layouts and compressed formats are named by four characters packed big-endian into one 32-bit word.
using FourCC = std::uint32_t;

constexpr FourCC makeFourCC(char a, char b, char c, char d)
{
    return (FourCC(std::uint8_t(a)) << 24) | (FourCC(std::uint8_t(b)) << 16) | (FourCC(std::uint8_t(c)) << 8) |
           FourCC(std::uint8_t(d));
}

// The layouts a pixel buffer can hold: what the Linux capture devices and the decoders deliver.
namespace pixel_format {
constexpr FourCC BGRA = makeFourCC('B', 'G', 'R', 'A'); // 32-bit, bytes B G R A
constexpr FourCC ARGB = 32;                             // 32-bit, bytes A R G B; numbered, not named
constexpr FourCC ABGR = makeFourCC('A', 'B', 'G', 'R'); // 32-bit, bytes A B G R
constexpr FourCC BGR24 = makeFourCC('2', '4', 'B', 'G');
constexpr FourCC RGB555LE = makeFourCC('L', '5', '5', '5');
constexpr FourCC RGB565LE = makeFourCC('L', '5', '6', '5');
constexpr FourCC YUYV = makeFourCC('y', 'u', 'v', 's'); // packed 4:2:2, bytes Y0 U Y1 V
constexpr FourCC UYVY = makeFourCC('2', 'v', 'u', 'y'); // packed 4:2:2, bytes U Y0 V Y1
constexpr FourCC I420 = makeFourCC('y', '4', '2', '0'); // planes Y, U, V; chroma halved both ways
constexpr FourCC NV12 = makeFourCC('4', '2', '0', 'v'); // planes Y and interleaved UV; chroma halved both ways
constexpr FourCC UYVA = makeFourCC('a', '2', 'v', 'y'); // planes UYVY and 8-bit alpha
constexpr FourCC I422 = makeFourCC('y', '4', '2', '2'); // planes Y and two chroma; chroma halved across only
} // namespace pixel_format

// Compressed video that travels in block buffers.
namespace codec_format {
constexpr FourCC JPEG = makeFourCC('j', 'p', 'e', 'g');
constexpr FourCC JPEGOpenDML = makeFourCC('d', 'm', 'b', '1'); // motion JPEG as cameras send it
constexpr FourCC H264 = makeFourCC('a', 'v', 'c', '1');        // H.264 NAL units, each behind its length
} // namespace codec_format

// One plane of a layout at a given frame size.
struct PlaneGeometry
{
    int width = 0;  // samples
    int height = 0; // rows
    std::size_t minBytesPerRow = 0;
};

bool isKnownPixelFormat(FourCC format);
bool isCompressedFormat(FourCC format);
bool isPlanarPixelFormat(FourCC format);
// The planes a buffer of that layout has: 0 for a packed (non-planar) layout or an unknown one.
std::size_t planeCountOf(FourCC format);
// The geometry of a plane at that frame size; plane 0 of a packed layout is the whole frame. False for an unknown
// layout, a plane the layout does not have, a size below 1 x 1 or a row that does not fit in memory.
bool planeGeometry(FourCC format, int width, int height, std::size_t plane, PlaneGeometry* geometry);
// The fewest bytes a frame of that layout and size takes with its rows tightly packed; 0 when planeGeometry fails
// for any of its planes.
std::size_t minFrameByteCount(FourCC format, int width, int height);
// For messages: "'BGRA'", or the number when the code is not four printable characters.
std::string fourCCToString(FourCC format);

} // namespace platform::media
