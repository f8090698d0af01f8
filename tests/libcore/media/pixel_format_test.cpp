/*
 * Pins down the pixel format helpers with tables of expected values: names, bit depths, strides,
 * byte counts, plane layouts, and the mappings to QImage formats and platform codes. The helpers
 * build on each other, and so do the checks: bits per pixel give the padded stride, the stride
 * gives a minimum frame size, and the plane layout can raise that size when chroma is rounded up.
 * Formats are often written as plain integers, so a renumbered enumeration shows up as a failure.
 * The tests share only constant tables and can run in any order.
 */
#include "libcore/media/pixel_format.h"
#include "libcore/media/pixel_format_qimage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using core::media::PixelFormat;
namespace media = core::media;

namespace {

// Packs four characters with the first in the highest byte, so "BGRA" becomes 0x42475241. The
// array reference of size 5 accepts just four characters and the terminator, so a literal of the
// wrong length does not compile. Going through uint8_t first keeps a character with its top bit
// set from being sign-extended over its neighbours.
constexpr std::uint32_t code(char const (&text)[5])
{
    return (std::uint32_t(std::uint8_t(text[0])) << 24) | (std::uint32_t(std::uint8_t(text[1])) << 16) |
           (std::uint32_t(std::uint8_t(text[2])) << 8) | std::uint32_t(std::uint8_t(text[3]));
}

// Lets the tables use numbers that have no enumerator, such as 27 or -1, to check how the helpers
// treat them.
PixelFormat pf(int value)
{
    return static_cast<PixelFormat>(value);
}

// What the helpers must answer for one numeric format value. Zero bits marks a format without a
// known size, and a platformCode of 0 one without a platform code.
struct FormatRow
{
    int value;
    char const* name;
    unsigned bits;
    bool planar;
    QImage::Format imageFormat;
    std::uint32_t platformCode;
};

// Several rows share a platform code: 2, 3 and 5 use "BGRA", and 12, 15, 20 use "2vuy", so the
// mapping cannot be inverted without loss. UYVA counts 16 bits because its alpha plane is left out
// of the figure; code that sizes a UYVA frame has to add that plane itself. A new format needs a
// row here as well as a place in the tests that count or list formats.
constexpr FormatRow kFormatTable[] = {
    {0, "Unknown", 0, false, QImage::Format_Invalid, 0},
    {1, "Raw data", 8, false, QImage::Format_Invalid, 0},
    {2, "ARGB32 Premultiplied", 32, false, QImage::Format_ARGB32_Premultiplied, code("BGRA")},
    {3, "ARGB32", 32, false, QImage::Format_ARGB32, code("BGRA")},
    {4, "RGB24", 24, false, QImage::Format_RGB888, code("24BG")},
    {5, "RGB32", 32, false, QImage::Format_RGB32, code("BGRA")},
    {6, "ARGB", 32, false, QImage::Format_Invalid, 32},
    {7, "RGB555", 16, false, QImage::Format_Invalid, code("L555")},
    {8, "RGB565", 16, false, QImage::Format_Invalid, code("L565")},
    {9, "ABGR32", 32, false, QImage::Format_Invalid, code("ABGR")},
    {10, "BGRX", 32, false, QImage::Format_Invalid, 0},
    {11, "YUY2", 16, false, QImage::Format_Invalid, code("yuvs")},
    {12, "VUY2", 16, false, QImage::Format_Invalid, code("2vuy")},
    {13, "I420", 12, true, QImage::Format_Invalid, code("y420")},
    {14, "YV12", 12, true, QImage::Format_Invalid, 0},
    {15, "YV16", 16, true, QImage::Format_Invalid, code("2vuy")},
    {16, "YVU9", 0, false, QImage::Format_Invalid, 0},
    {17, "NV12", 12, true, QImage::Format_Invalid, code("420v")},
    {18, "IYUV", 12, true, QImage::Format_Invalid, code("y420")},
    {19, "AYUV", 0, false, QImage::Format_Invalid, 0},
    {20, "UYVY", 16, false, QImage::Format_Invalid, code("2vuy")},
    {21, "UYVA", 16, true, QImage::Format_Invalid, code("a2vy")},
    {22, "YVYU", 16, false, QImage::Format_Invalid, 0},
    {23, "V410", 0, false, QImage::Format_Invalid, 0},
    {24, "V216", 0, false, QImage::Format_Invalid, 0},
    {25, "Y41P", 0, false, QImage::Format_Invalid, 0},
    {26, "MJPG", 0, false, QImage::Format_Invalid, code("dmb1")},
    // Outside the enumeration.
    {27, "Unknown", 0, false, QImage::Format_Invalid, 0},
    {-1, "Unknown", 0, false, QImage::Format_Invalid, 0},
    {1000, "Unknown", 0, false, QImage::Format_Invalid, 0},
};

class PixelFormatTable : public testing::TestWithParam<FormatRow>
{
};

TEST_P(PixelFormatTable, DescribesEachFormat)
{
    FormatRow const& row = GetParam();
    PixelFormat const format = pf(row.value);
    EXPECT_EQ(media::formatToString(format), QString::fromLatin1(row.name));
    EXPECT_EQ(media::bitsPerPixel(format), row.bits);
    EXPECT_EQ(media::isPlanar(format), row.planar);
    EXPECT_EQ(media::pixelFormatToQImageFormat(format), row.imageFormat);
    EXPECT_EQ(media::pixelFormatToMacPixelFormat(format), row.platformCode);
}

// Named by number, since "Unknown" occurs in four rows and some names contain spaces. A minus sign
// is not allowed in a test name, so -1 becomes "minus1".
INSTANTIATE_TEST_SUITE_P(AllValues, PixelFormatTable, testing::ValuesIn(kFormatTable),
                         [](testing::TestParamInfo<FormatRow> const& info) {
                             return info.param.value < 0 ? std::string("minus") + std::to_string(-info.param.value)
                                                         : "value" + std::to_string(info.param.value);
                         });

// The list leaves out Unknown (0) and RawData (1): index 0 holds value 2 and index 24 holds value
// 26.
TEST(PixelFormat, AllFormatsAreTwoToTwentySixInOrderAndBuiltOnce)
{
    std::vector<PixelFormat> const& formats = media::allFormats();
    ASSERT_EQ(formats.size(), 25u);
    for (std::size_t i = 0; i < formats.size(); ++i) {
        EXPECT_EQ(formats[i], pf(int(i) + 2));
    }
    // The same address on a second call means one shared vector is returned, so callers may keep
    // references to it and iterate over it cheaply.
    EXPECT_EQ(&media::allFormats(), &formats);
}

// The whole text has to match, apart from case: "argb" must not stop at ARGB32, and a trailing
// space is not trimmed. "Raw data" gives Unknown although formatToString produces it, because the
// lookup covers just the formats in allFormats.
TEST(PixelFormat, FormatFromStringIgnoresCaseAndKnowsOnlyListedFormats)
{
    struct Case
    {
        char const* text;
        PixelFormat expected;
    } const cases[] = {
        {"nv12", PixelFormat::NV12},
        {"NV12", PixelFormat::NV12},
        {"argb32 premultiplied", PixelFormat::ARGB32_Premultiplied},
        {"ARGB32", PixelFormat::ARGB32},
        {"argb", PixelFormat::ARGB},
        {"mjpg", PixelFormat::MJPG},
        {"Raw data", PixelFormat::Unknown},
        {"Unknown", PixelFormat::Unknown},
        {"", PixelFormat::Unknown},
        {"ARGB32 ", PixelFormat::Unknown},
        {"H264", PixelFormat::Unknown},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(media::formatFromString(QString::fromLatin1(c.text)), c.expected) << c.text;
    }
}

// Also guards against two listed formats with names that differ only in case, since one of them
// would then read back as the other.
TEST(PixelFormat, EveryListedNameReadsBack)
{
    for (PixelFormat format : media::allFormats()) {
        EXPECT_EQ(media::formatFromString(media::formatToString(format)), format) << int(format);
    }
}

// The row's bits are rounded up to a multiple of 32 and then turned into bytes. RGB24 at width 5
// is 120 bits, rounded to 128, so 16 bytes; at width 4 it is 96 bits, already whole, so 12.
// Formats with zero bits per pixel give a stride of 0 and do not throw.
TEST(PixelFormat, StrideIsPaddedToWholeWords)
{
    struct Case
    {
        PixelFormat format;
        unsigned width;
        unsigned expected;
    } const cases[] = {
        {PixelFormat::ARGB32, 3, 12},
        {PixelFormat::ARGB32, 1920, 7680},
        {PixelFormat::RGB24, 1, 4},
        {PixelFormat::RGB24, 4, 12},
        {PixelFormat::RGB24, 5, 16},
        {PixelFormat::RGB565, 3, 8},
        {PixelFormat::UYVY, 641, 1284},
        {PixelFormat::I420, 640, 960},
        {PixelFormat::NV12, 1, 4},
        {PixelFormat::RawData, 5, 8},
        {PixelFormat::MJPG, 1920, 0},
        {PixelFormat::Unknown, 100, 0},
        {pf(27), 100, 0},
        {PixelFormat::ARGB32, 0, 0},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(media::calculateStride(c.format, c.width), c.expected)
            << media::formatToString(c.format).toStdString() << " at " << c.width;
    }
}

// For packed formats this is stride times height: RGB24 at 5x3 is 16 * 3 = 48. UYVA adds its alpha
// plane, so 4x2 is 8 * 2 + 4 * 2 = 24. Zero is a normal answer, for an empty frame or a format of
// unknown size, and callers have to expect it.
TEST(PixelFormat, ByteCountCoversTheWholeFrame)
{
    struct Case
    {
        int width;
        int height;
        PixelFormat format;
        unsigned expected;
    } const cases[] = {
        {1920, 1080, PixelFormat::ARGB32, 7680u * 1080u},
        {640, 480, PixelFormat::I420, 960u * 480u},
        {4, 2, PixelFormat::UYVA, 24},
        {5, 3, PixelFormat::RGB24, 48},
        {1920, 1080, PixelFormat::MJPG, 0},
        {100, 100, PixelFormat::YVU9, 0},
        {100, 100, PixelFormat::AYUV, 0},
        {100, 100, pf(27), 0},
        {0, 100, PixelFormat::ARGB32, 0},
        {100, 0, PixelFormat::UYVA, 0},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(media::calculateByteCount(c.width, c.height, c.format), c.expected)
            << media::formatToString(c.format).toStdString() << " " << c.width << "x" << c.height;
    }
}

TEST(PixelFormat, SizeCalculationsRefuseNegativeAndOverflowingSizes)
{
    EXPECT_THROW(media::calculateByteCount(-1, 10, PixelFormat::ARGB32), std::invalid_argument);
    EXPECT_THROW(media::calculateByteCount(10, -1, PixelFormat::ARGB32), std::invalid_argument);
    // 65536 x 65536 ARGB32 is 16 GiB: a wrapped 32-bit count would describe a tiny buffer.
    EXPECT_THROW(media::calculateByteCount(65536, 65536, PixelFormat::ARGB32), std::invalid_argument);
    // UYVA adds a second plane to the sum, so its overflow is checked separately from the packed
    // case.
    EXPECT_THROW(media::calculateByteCount(65536, 65536, PixelFormat::UYVA), std::invalid_argument);
    // At four bytes per pixel the largest unsigned width needs about 16 GiB for a single row, more
    // than the 32-bit result can hold.
    EXPECT_THROW(media::calculateStride(PixelFormat::ARGB32, std::numeric_limits<unsigned>::max()),
                 std::invalid_argument);
    EXPECT_THROW(media::UYVA::stride(PixelFormat::UYVA, -2, 0), std::invalid_argument);
    // The first EXPECT_THROW above already fails if nothing is thrown, so this block just has to
    // read the message.
    try {
        media::calculateByteCount(-1, 10, PixelFormat::ARGB32);
    } catch (std::invalid_argument const& error) {
        EXPECT_STREQ(error.what(), "Frame width must not be negative.");
    }
}

// Plane 1 is not padded: width 641 gives 641 bytes, while plane 0 rounds 10256 bits up to 1284
// bytes. Index -1 answers for plane 0. Any other format passed in, here ARGB32, gets the ordinary
// padded stride.
TEST(PixelFormat, UyvaAlphaPlaneIsOneBytePerPixel)
{
    EXPECT_EQ(media::UYVA::stride(PixelFormat::UYVA, 4, 0), 8);
    EXPECT_EQ(media::UYVA::stride(PixelFormat::UYVA, 4, 1), 4);
    EXPECT_EQ(media::UYVA::stride(PixelFormat::UYVA, 4, -1), 8);
    EXPECT_EQ(media::UYVA::stride(PixelFormat::UYVA, 641, 1), 641);
    EXPECT_EQ(media::UYVA::stride(PixelFormat::UYVA, 641, 0), 1284);
    EXPECT_EQ(media::UYVA::stride(PixelFormat::ARGB32, 3, 0), 12);
}

// Evenness is demanded of VUY2 but not of UYVY, although the two count as equal formats, so a
// width has to be checked with the exact format in use. The format itself is not judged: Unknown
// with width 1 is valid.
TEST(PixelFormat, ValidWidthIsPositiveAndEvenForVuy2)
{
    struct Case
    {
        PixelFormat format;
        int width;
        bool expected;
    } const cases[] = {
        {PixelFormat::VUY2, 641, false}, {PixelFormat::VUY2, 640, true},  {PixelFormat::UYVY, 641, true},
        {PixelFormat::ARGB32, 1, true},  {PixelFormat::ARGB32, 0, false}, {PixelFormat::VUY2, 0, false},
        {PixelFormat::I420, -2, false},  {PixelFormat::Unknown, 1, true},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(media::isValidWidth(c.format, c.width), c.expected)
            << media::formatToString(c.format).toStdString() << " at " << c.width;
    }
}

TEST(PixelFormat, EqualFormatsShareAnEquivalenceClass)
{
    // Numbers from kFormatTable: the three BGRA formats, the three "2vuy" formats, and I420 with
    // IYUV. YV12 (14) stands alone.
    std::vector<std::vector<int>> const classes = {{2, 3, 5}, {12, 15, 20}, {13, 18}};
    auto classOf = [&](int value) {
        for (std::size_t i = 0; i < classes.size(); ++i) {
            for (int member : classes[i]) {
                if (member == value) {
                    return int(i);
                }
            }
        }
        return -1;
    };
    // Every pair of 0..27: equal exactly when identical or in the same class.
    for (int lhs = 0; lhs <= 27; ++lhs) {
        for (int rhs = 0; rhs <= 27; ++rhs) {
            // The test against -1 matters: without it two unrelated formats outside every class,
            // such as 4 and 7, would both yield -1 and be expected to be equal. Looping over both
            // orders of each pair also checks that the comparison is symmetric.
            bool const expected = lhs == rhs || (classOf(lhs) != -1 && classOf(lhs) == classOf(rhs));
            EXPECT_EQ(media::isEqualPixelFormats(pf(lhs), pf(rhs)), expected) << lhs << " vs " << rhs;
        }
    }
    // Repeats two pairs by enumerator name, so they hold independently of the numbers used above.
    EXPECT_TRUE(media::isEqualPixelFormats(PixelFormat::RGB32, PixelFormat::ARGB32_Premultiplied));
    EXPECT_FALSE(media::isEqualPixelFormats(PixelFormat::ARGB32, PixelFormat::ARGB));
}

// BGR888 stays Unknown even though RGB24 has a BGR platform layout; on the QImage side its partner
// is RGB888.
TEST(PixelFormat, QImageFormatsMapBothWays)
{
    struct Case
    {
        QImage::Format imageFormat;
        PixelFormat expected;
    } const cases[] = {
        {QImage::Format_RGB32, PixelFormat::RGB32},
        {QImage::Format_ARGB32, PixelFormat::ARGB32},
        {QImage::Format_ARGB32_Premultiplied, PixelFormat::ARGB32_Premultiplied},
        {QImage::Format_RGB888, PixelFormat::RGB24},
        {QImage::Format_Invalid, PixelFormat::Unknown},
        {QImage::Format_Grayscale8, PixelFormat::Unknown},
        {QImage::Format_RGBA8888, PixelFormat::Unknown},
        {QImage::Format_BGR888, PixelFormat::Unknown},
        {QImage::Format_RGB16, PixelFormat::Unknown},
    };
    for (Case const& c : cases) {
        PixelFormat const format = media::QImageFormatToPixelFormat(c.imageFormat);
        EXPECT_EQ(format, c.expected) << int(c.imageFormat);
        // Unsupported image formats all collapse into Unknown, which cannot lead back to the one
        // it came from, so the return trip is checked for supported ones alone.
        if (format != PixelFormat::Unknown) {
            EXPECT_EQ(media::pixelFormatToQImageFormat(format), c.imageFormat);
        }
    }
}

// Two codes, "dmb1" and "jpeg", lead to MJPG, while the forward mapping yields "dmb1". The number
// 24 is not the text code "24BG", and "420f" is not accepted in place of "420v".
TEST(PixelFormat, PlatformCodesMapBack)
{
    struct Case
    {
        std::uint32_t code;
        PixelFormat expected;
    } const cases[] = {
        {code("BGRA"), PixelFormat::ARGB32},  {32, PixelFormat::ARGB},
        {code("24BG"), PixelFormat::RGB24},   {code("L555"), PixelFormat::RGB555},
        {code("L565"), PixelFormat::RGB565},  {code("ABGR"), PixelFormat::ABGR32},
        {code("yuvs"), PixelFormat::YUY2},    {code("2vuy"), PixelFormat::VUY2},
        {code("y420"), PixelFormat::I420},    {code("420v"), PixelFormat::NV12},
        {code("a2vy"), PixelFormat::UYVA},    {code("dmb1"), PixelFormat::MJPG},
        {code("jpeg"), PixelFormat::MJPG},    {code("420f"), PixelFormat::Unknown},
        {code("RGBA"), PixelFormat::Unknown}, {0, PixelFormat::Unknown},
        {24, PixelFormat::Unknown},
    };
    for (Case const& c : cases) {
        // The function takes a signed int. These codes start with an ASCII character, so the top
        // bit is clear and the cast keeps the value.
        EXPECT_EQ(media::macPixelFormatToPixelFormat(int(c.code)), c.expected) << std::hex << c.code;
    }
}

// Formats that share a code come back as a single one of them: ARGB32, VUY2 or I420. Planar YV16
// returns as packed VUY2, so a buffer's plane structure must not be inferred from a format that
// went through the platform code.
TEST(PixelFormat, PlatformRoundTripLandsOnTheClassRepresentative)
{
    struct Case
    {
        PixelFormat format;
        PixelFormat back;
    } const cases[] = {
        {PixelFormat::RGB32, PixelFormat::ARGB32},  {PixelFormat::ARGB32_Premultiplied, PixelFormat::ARGB32},
        {PixelFormat::ARGB32, PixelFormat::ARGB32}, {PixelFormat::UYVY, PixelFormat::VUY2},
        {PixelFormat::YV16, PixelFormat::VUY2},     {PixelFormat::IYUV, PixelFormat::I420},
        {PixelFormat::NV12, PixelFormat::NV12},     {PixelFormat::UYVA, PixelFormat::UYVA},
        {PixelFormat::BGRX, PixelFormat::Unknown},  {PixelFormat::RawData, PixelFormat::Unknown},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(media::macPixelFormatToPixelFormat(int(media::pixelFormatToMacPixelFormat(c.format))), c.back)
            << media::formatToString(c.format).toStdString();
    }
}

// Odd widths and heights both ways, 720p with one row more, and even sizes whose byte counts stay as they were.
struct FrameSize
{
    int width;
    int height;
};
constexpr FrameSize kPlanarSizes[] = {{1280, 721}, {5, 1},      {8, 3},     {1, 1}, {3, 5}, {7, 4},
                                      {641, 361},  {1280, 720}, {640, 480}, {2, 2}, {6, 4}};

// Checks the layout by its rules and not by fixed numbers, so a planar format added to allFormats
// is covered without further work.
TEST(PixelFormat, PlanesOfEveryPlanarFormatFitItsByteCount)
{
    for (PixelFormat format : media::allFormats()) {
        for (FrameSize const size : kPlanarSizes) {
            SCOPED_TRACE(media::formatToString(format).toStdString() + " " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            std::vector<media::BufferPlane> const planes = media::planeLayout(format, size.width, size.height);
            if (!media::isPlanar(format)) {
                EXPECT_TRUE(planes.empty());
                continue;
            }
            ASSERT_GE(planes.size(), 2u);
            // Kept in 64 bits, so that the sum cannot wrap and hide a layout that runs past the
            // 32-bit byte count.
            std::uint64_t end = 0;
            for (media::BufferPlane const& plane : planes) {
                EXPECT_EQ(plane.offset, end) << "planes lie back to back";
                EXPECT_GE(plane.stride, plane.rowBytes);
                // Holds at height 1 too, where halving the rows without rounding up would leave
                // chroma with none.
                EXPECT_GE(plane.rows, 1u);
                end = std::uint64_t(plane.offset) + std::uint64_t(plane.stride) * plane.rows;
            }
            unsigned const byteCount = media::calculateByteCount(size.width, size.height, format);
            // The size a reader walks if it steps through the frame by the average stride, height
            // times. The byte count must cover this as well as the planes.
            std::uint64_t const averageRows =
                std::uint64_t(media::calculateStride(format, unsigned(size.width))) * unsigned(size.height);
            EXPECT_LE(end, byteCount);
            EXPECT_GE(byteCount, averageRows);
            EXPECT_EQ(planes.front().rows, unsigned(size.height));
            // The chroma arithmetic below is for 4:2:0; the planar formats with 16 bits per pixel
            // stop here.
            if (media::bitsPerPixel(format) != 12) {
                continue;
            }
            // 4:2:0: one chroma sample (one byte each of U and V) for every started 2 x 2 block.
            std::uint64_t const blocks = std::uint64_t((size.width + 1) / 2) * unsigned((size.height + 1) / 2);
            std::uint64_t chromaBytes = 0;
            for (std::size_t i = 1; i < planes.size(); ++i) {
                EXPECT_EQ(planes[i].rows, unsigned((size.height + 1) / 2));
                chromaBytes += std::uint64_t(planes[i].rowBytes) * planes[i].rows;
            }
            EXPECT_EQ(chromaBytes, 2 * blocks);
            EXPECT_GE(planes.front().rowBytes, unsigned(size.width));
            // Either side can win. I420 at 5x1 has 11 bytes of planes against 8 walked by stride,
            // so 11; at 2x2 it has 6 against 8, so 8.
            EXPECT_EQ(byteCount, std::max(end, averageRows));
            if (size.width % 2 == 0 && size.height % 2 == 0) {
                EXPECT_EQ(byteCount, averageRows) << "an even size keeps the byte count it always had";
            }
        }
    }
}

// In each I420 case here stride times height would be too small: 1280x721 needs 1,384,960 bytes
// where 1920 * 721 gives 1,384,320, short by one 640-byte chroma row.
TEST(PixelFormat, OddI420ByteCountsHoldTheirRoundedUpChroma)
{
    // Luma, then two chroma planes of (w + 1) / 2 x (h + 1) / 2.
    EXPECT_EQ(media::calculateByteCount(1280, 721, PixelFormat::I420), 1280u * 721u + 2u * 640u * 361u);
    EXPECT_EQ(media::calculateByteCount(5, 1, PixelFormat::I420), 5u + 2u * 3u);
    EXPECT_EQ(media::calculateByteCount(8, 3, PixelFormat::I420), 24u + 2u * 4u * 2u);
    // NV12 spaces both planes by the even width, so its interleaved chroma rows fit.
    EXPECT_EQ(media::calculateByteCount(7, 4, PixelFormat::NV12), 8u * 4u + 8u * 2u);
    // The odd height makes the planes decide: 40 + 24 = 64 bytes, against 12 * 5 = 60 by the
    // stride. At height 4 above, both ways give 48.
    EXPECT_EQ(media::calculateByteCount(7, 5, PixelFormat::NV12), 8u * 5u + 8u * 3u);
}

// planeLayout must refuse the same sizes, as its offsets and the byte count describe one buffer.
// At 65536x65536 the luma plane alone is 4 GiB, one byte more than 32 bits can express.
TEST(PixelFormat, PlaneLayoutRefusesWhatTheByteCountRefuses)
{
    EXPECT_THROW(media::planeLayout(PixelFormat::I420, -1, 2), std::invalid_argument);
    EXPECT_THROW(media::planeLayout(PixelFormat::NV12, 2, -1), std::invalid_argument);
    EXPECT_THROW(media::planeLayout(PixelFormat::I420, 65536, 65536), std::invalid_argument);
    EXPECT_THROW(media::calculateByteCount(65536, 65536, PixelFormat::NV12), std::invalid_argument);
}

} // namespace
