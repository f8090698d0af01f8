/*
 * Answers questions about frame layouts from one constant table: which formats are known, how many
 * planes they have and how many bytes their rows and frames take. The queries look a format up
 * with layoutOf and treat a missing entry as unknown; compressed formats are not in the table and
 * are recognised apart. planeGeometry does the arithmetic for one plane, and minFrameByteCount
 * sums it over the planes.
 */
#include "platform/media/pixel_layout.h"

#include <array>
#include <limits>

namespace platform::media {

namespace {

// A plane stores groups of pixelsPerGroup horizontally adjacent samples in bytesPerGroup bytes; its samples
// cover horizontalSubsampling x verticalSubsampling pixels of the frame.
struct PlaneLayout
{
    unsigned bytesPerGroup;
    unsigned pixelsPerGroup;
    unsigned horizontalSubsampling;
    unsigned verticalSubsampling;
};

// Entries of planes past planeCount stay zero, subsampling included, so a plane index is checked
// against planeCount before its divisors are used.
struct Layout
{
    FourCC format;
    bool planar;
    std::size_t planeCount;
    std::array<PlaneLayout, 3> planes;
};

constexpr PlaneLayout kOneByte{1, 1, 1, 1};
constexpr PlaneLayout kTwoBytes{2, 1, 1, 1};
constexpr PlaneLayout kPacked422{4, 2, 1, 1};
constexpr PlaneLayout kQuarterChroma{1, 1, 2, 2};
constexpr PlaneLayout kQuarterChromaPairs{2, 1, 2, 2};
constexpr PlaneLayout kHalfChroma{1, 1, 2, 1};

// The array's size must match the rows: a spare entry would have format 0, and layoutOf would then
// report 0 as a known format.
constexpr std::array<Layout, 12> kLayouts{{
    {pixel_format::BGRA, false, 1, {{{4, 1, 1, 1}}}},
    {pixel_format::ARGB, false, 1, {{{4, 1, 1, 1}}}},
    {pixel_format::ABGR, false, 1, {{{4, 1, 1, 1}}}},
    {pixel_format::BGR24, false, 1, {{{3, 1, 1, 1}}}},
    {pixel_format::RGB555LE, false, 1, {{kTwoBytes}}},
    {pixel_format::RGB565LE, false, 1, {{kTwoBytes}}},
    {pixel_format::YUYV, false, 1, {{kPacked422}}},
    {pixel_format::UYVY, false, 1, {{kPacked422}}},
    {pixel_format::I420, true, 3, {{kOneByte, kQuarterChroma, kQuarterChroma}}},
    {pixel_format::NV12, true, 2, {{kOneByte, kQuarterChromaPairs}}},
    {pixel_format::UYVA, true, 2, {{kPacked422, kOneByte}}},
    {pixel_format::I422, true, 3, {{kOneByte, kHalfChroma, kHalfChroma}}},
}};

Layout const* layoutOf(FourCC format)
{
    for (Layout const& layout : kLayouts) {
        if (layout.format == format) {
            return &layout;
        }
    }
    return nullptr;
}

// Adds the remainder's one after dividing, so that a value near the top of the range does not
// wrap: 5 by 2 gives 2 + 1 = 3.
unsigned roundUpDivide(unsigned value, unsigned divisor)
{
    return value / divisor + (value % divisor != 0 ? 1 : 0);
}

} // namespace

bool isKnownPixelFormat(FourCC format)
{
    return layoutOf(format) != nullptr;
}

bool isCompressedFormat(FourCC format)
{
    return format == codec_format::JPEG || format == codec_format::JPEGOpenDML || format == codec_format::H264;
}

bool isPlanarPixelFormat(FourCC format)
{
    Layout const* layout = layoutOf(format);
    return layout && layout->planar;
}

std::size_t planeCountOf(FourCC format)
{
    Layout const* layout = layoutOf(format);
    return layout && layout->planar ? layout->planeCount : 0;
}

bool planeGeometry(FourCC format, int width, int height, std::size_t plane, PlaneGeometry* geometry)
{
    Layout const* layout = layoutOf(format);
    if (!layout || plane >= layout->planeCount || width < 1 || height < 1) {
        return false;
    }
    // Odd sizes round up, so edge pixels keep their chroma: plane 1 of NV12 at 5 x 3 is 3 samples
    // by 2 rows of 6 bytes, and a YUYV row 5 wide takes 3 groups, 12 bytes.
    PlaneLayout const& planeLayout = layout->planes[plane];
    unsigned const planeWidth = roundUpDivide(unsigned(width), planeLayout.horizontalSubsampling);
    unsigned const planeHeight = roundUpDivide(unsigned(height), planeLayout.verticalSubsampling);
    // Multiplied in 64 bits, since a very wide row can exceed 32 bits; the test below matters
    // where size_t is narrower.
    std::uint64_t const rowBytes =
        std::uint64_t(roundUpDivide(planeWidth, planeLayout.pixelsPerGroup)) * planeLayout.bytesPerGroup;
    if (rowBytes > std::numeric_limits<std::size_t>::max()) {
        return false;
    }
    // geometry may be null for a mere check, and is left untouched when the answer is false.
    if (geometry) {
        geometry->width = int(planeWidth);
        geometry->height = int(planeHeight);
        geometry->minBytesPerRow = std::size_t(rowBytes);
    }
    return true;
}

std::size_t minFrameByteCount(FourCC format, int width, int height)
{
    Layout const* layout = layoutOf(format);
    if (!layout) {
        return 0;
    }
    std::size_t total = 0;
    for (std::size_t plane = 0; plane < layout->planeCount; ++plane) {
        PlaneGeometry geometry;
        if (!planeGeometry(format, width, height, plane, &geometry)) {
            return 0;
        }
        std::size_t planeBytes = 0;
        // The builtins return true on overflow, so a frame too large to count gives 0 and not a
        // small wrapped total.
        if (__builtin_mul_overflow(geometry.minBytesPerRow, std::size_t(geometry.height), &planeBytes) ||
            __builtin_add_overflow(total, planeBytes, &total)) {
            return 0;
        }
    }
    return total;
}

std::string fourCCToString(FourCC format)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char const c = char((format >> shift) & 0xff);
        // Bytes from 0x80 up are refused whether char is signed (negative) or not (above 0x7e).
        // ARGB, the number 32, starts with a zero byte and so prints as 32.
        if (c < 0x20 || c > 0x7e) {
            return std::to_string(format);
        }
        text += c;
    }
    return "'" + text + "'";
}

} // namespace platform::media
