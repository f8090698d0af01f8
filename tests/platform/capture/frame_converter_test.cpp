// The conversion of captured frames to BGRA, checked against ffmpeg's own conversion of the same bytes.

#include "platform/capture/frame_converter.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/sample_buffer.h"
#include "tests/support/ffmpeg_frames.h"
#include "tests/support/frame_compare.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace media = platform::media;
namespace pf = platform::media::pixel_format;
using platform::capture::FrameConverter;

namespace {

// One row of the comparison: the same bytes are read as layout by the converter and as ffmpegName
// by ffmpeg, so the two must name the same memory layout.
struct Conversion
{
    media::FourCC layout;
    char const* ffmpegName;
    int width;
    int height;
    // Largest difference per B, G, R, A byte.
    std::vector<int> tolerances;
};

// GoogleTest finds this through the parameter's namespace and uses it to print the case. Without
// it a failure would show the struct's raw bytes.
std::ostream& operator<<(std::ostream& out, Conversion const& c)
{
    return out << c.ffmpegName << " at " << c.width << "x" << c.height;
}

// libyuv and ffmpeg both convert BT.601 limited-range YUV with fixed-point coefficients of different precision
// (libyuv 6-bit fractions, ffmpeg's accurate rounding 15-bit), and clip at different points; random samples, far
// outside the legal range included, stay within these bounds. The byte reorderings are exact.
std::vector<int> const yuvRounding{4, 4, 4, 0};
// The braces make a vector with one element of value 0, not an empty one.
std::vector<int> const exact{0};

class FrameConversion : public testing::TestWithParam<Conversion>
{
};

// Fills a pixel buffer's planes from bytes laid out as ffmpeg's rawvideo (planes one after another, rows unpadded).
void fill(media::PixelBuffer* pixels, QByteArray const& bytes)
{
    ASSERT_TRUE(pixels->lockBaseAddress(media::PixelBuffer::LockMode::ReadWrite));
    // A packed buffer may report no planes, yet it still has one block of rows to fill, so the
    // loop runs at least once.
    std::size_t const planes = std::max<std::size_t>(1, pixels->planeCount());
    std::size_t offset = 0;
    for (std::size_t plane = 0; plane < planes; ++plane) {
        media::PlaneGeometry geometry;
        ASSERT_TRUE(media::planeGeometry(pixels->pixelFormat(), pixels->width(), pixels->height(), plane, &geometry));
        std::uint8_t* base = pixels->isPlanar() ? pixels->baseAddressOfPlane(plane) : pixels->baseAddress();
        std::size_t const stride = pixels->isPlanar() ? pixels->bytesPerRowOfPlane(plane) : pixels->bytesPerRow();
        // The source is unpadded while the buffer's rows may be longer, so the two positions
        // advance separately: the source by minBytesPerRow, the destination by stride. One copy of
        // the whole plane would shift each row after the first wherever padding exists.
        for (int row = 0; row < geometry.height; ++row) {
            // Checked before each copy so that a short input ends the fill rather than being read
            // past its end.
            ASSERT_LE(offset + geometry.minBytesPerRow, std::size_t(bytes.size()));
            std::memcpy(base + std::size_t(row) * stride, bytes.constData() + offset, geometry.minBytesPerRow);
            offset += geometry.minBytesPerRow;
        }
    }
    // All the input must be used up. For NV12 at 64x48 that is 48 rows of 64 bytes and 24 chroma
    // rows of 64, 4608 bytes in all.
    ASSERT_EQ(offset, std::size_t(bytes.size()));
    pixels->unlockBaseAddress(media::PixelBuffer::LockMode::ReadWrite);
}

} // namespace

TEST_P(FrameConversion, MatchesFfmpeg)
{
    Conversion const& c = GetParam();
    auto pixels = media::Ref<media::PixelBuffer>::adopt(media::PixelBuffer::create(c.layout, c.width, c.height));
    // The seed comes from the size alone, so a failing case can be repeated with the same bytes.
    // For 64x48 it is 64 * 31 + 48 = 2032.
    QByteArray input = test_support::randomBytes(int(media::minFrameByteCount(c.layout, c.width, c.height)),
                                                 std::uint32_t(c.width * 31 + c.height));
    if (c.layout == pf::NV12 || c.layout == pf::I420) {
        // ffmpeg interpolates 4:2:0 chroma between rows, libyuv repeats each row for two: with every chroma row
        // alike, both read the same chroma and only the matrix and the planes' places are compared.
        int const lumaBytes = c.width * c.height;
        int const chromaRows = c.height / 2;
        int const rowBytes = c.layout == pf::NV12 ? c.width : c.width / 2;
        int const planes = c.layout == pf::NV12 ? 1 : 2;
        for (int plane = 0; plane < planes; ++plane) {
            // For I420 at 64x48, luma takes 3072 bytes and each chroma plane 24 rows of 32, so the
            // planes start at 3072 and 3840. NV12 has a single interleaved plane with rows of 64
            // bytes.
            char* first = input.data() + lumaBytes + plane * rowBytes * chromaRows;
            // Row 0 is the pattern and stays as it is; the rows below become copies of it. This
            // happens before fill(), so the converter and ffmpeg both see the changed bytes.
            for (int row = 1; row < chromaRows; ++row) {
                std::memcpy(first + row * rowBytes, first, std::size_t(rowBytes));
            }
        }
    }
    fill(pixels.get(), input);
    auto sample = media::Ref<media::SampleBuffer>::adopt(
        media::SampleBuffer::createForPixelBuffer(pixels.get(), media::MediaTime::make(42, 1000)));

    // The output has the source's size, so no scaling takes part and a difference can only come
    // from the layout or the colour conversion.
    FrameConverter converter(c.width, c.height, 2);
    auto converted = converter.convert(sample.get());
    ASSERT_TRUE(converted);
    // The sample was stamped 42/1000, and the converted one must carry the same time.
    EXPECT_EQ(converted->presentationTimeStamp().value, 42);
    auto* out = converted->pixelBuffer();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->pixelFormat(), pf::BGRA);
    ASSERT_TRUE(out->lockBaseAddress(media::PixelBuffer::LockMode::ReadOnly));

    QByteArray const expected = test_support::convertWithFfmpeg(
        input, {QSize(c.width, c.height), c.ffmpegName, "bgra", {"-sws_flags", "accurate_rnd+bitexact"}});
    // The converter's rows may be padded, so the view takes the real stride along with the visible
    // width of four bytes per pixel. ffmpeg's output is tightly packed.
    test_support::PlaneView actual{out->baseAddress(), int(out->bytesPerRow()), c.width * 4, c.height};
    auto const reference = test_support::packedPlane(expected, c.width * 4, c.height);
    EXPECT_TRUE(test_support::planesMatch(actual, reference, "BGRA", c.tolerances));
    // Records the measured difference against a tolerance of zero even when the test passes, so
    // the test report shows how close a case comes to its bounds.
    RecordProperty("difference", test_support::describe(test_support::compareBytes(actual, reference, {0})));
    out->unlockBaseAddress(media::PixelBuffer::LockMode::ReadOnly);
}

// Test names are built from the ffmpeg name and size, such as yuyv422_64x48. GoogleTest wants them
// unique, so a second row with the same layout and size would need a different naming scheme.
INSTANTIATE_TEST_SUITE_P(CameraLayouts, FrameConversion,
                         testing::Values(Conversion{pf::YUYV, "yuyv422", 64, 48, yuvRounding},
                                         Conversion{pf::YUYV, "yuyv422", 640, 480, yuvRounding},
                                         Conversion{pf::UYVY, "uyvy422", 64, 48, yuvRounding},
                                         Conversion{pf::NV12, "nv12", 64, 48, yuvRounding},
                                         Conversion{pf::NV12, "nv12", 1280, 720, yuvRounding},
                                         Conversion{pf::I420, "yuv420p", 64, 48, yuvRounding},
                                         Conversion{pf::BGR24, "bgr24", 64, 48, exact},
                                         Conversion{pf::BGRA, "bgra", 64, 48, exact}),
                         [](testing::TestParamInfo<Conversion> const& info) {
                             return std::string(info.param.ffmpegName) + "_" + std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// Follows the buffers of a pool of two through being taken and given back. The source pixels are
// never set, since only success, size and lifetime matter here.
TEST(FrameConverterPool, RunsOutInsteadOfGrowingAndRefillsOnRelease)
{
    auto pixels = media::Ref<media::PixelBuffer>::adopt(media::PixelBuffer::create(pf::YUYV, 32, 16));
    auto sample = media::Ref<media::SampleBuffer>::adopt(
        media::SampleBuffer::createForPixelBuffer(pixels.get(), media::MediaTime::make(1, 1000)));
    FrameConverter converter(16, 8, 2);
    auto first = converter.convert(sample.get());
    auto second = converter.convert(sample.get());
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->formatDescription().width, 16);
    EXPECT_EQ(first->formatDescription().height, 8);
    // Both buffers are held by first and second, so the converter has to return nothing rather
    // than allocate a third.
    EXPECT_FALSE(converter.convert(sample.get())) << "a third frame while two are held";
    first = {};
    // The result is a temporary that dies at the end of the statement, so the buffer released by
    // first is free again for the next conversion.
    EXPECT_TRUE(converter.convert(sample.get()));

    // Frames outlive their converter.
    auto kept = converter.convert(sample.get());
    // Needed before the next line: convert() runs while kept still holds its old frame, so it
    // needs the buffer that second gives up. The old frame is released only when the result is
    // assigned.
    second = {};
    kept = converter.convert(sample.get());
    ASSERT_TRUE(kept);
    {
        // This converter is destroyed at the end of the block while kept still holds its only
        // buffer. Locking that frame afterwards shows that its memory is still there.
        FrameConverter gone(16, 8, 1);
        kept = gone.convert(sample.get());
    }
    ASSERT_TRUE(kept);
    ASSERT_TRUE(kept->pixelBuffer()->lockBaseAddress(media::PixelBuffer::LockMode::ReadOnly));
    EXPECT_TRUE(kept->pixelBuffer()->baseAddress());
    kept->pixelBuffer()->unlockBaseAddress(media::PixelBuffer::LockMode::ReadOnly);

    // A layout it does not read gives nothing.
    auto uyva = media::Ref<media::PixelBuffer>::adopt(media::PixelBuffer::create(pf::UYVA, 32, 16));
    auto odd = media::Ref<media::SampleBuffer>::adopt(
        media::SampleBuffer::createForPixelBuffer(uyva.get(), media::MediaTime::make(1, 1000)));
    // A pool of one makes a leak visible: had the refused UYVA frame kept the buffer, the YUYV
    // conversion after it would fail.
    FrameConverter other(32, 16, 1);
    EXPECT_FALSE(other.convert(odd.get()));
    EXPECT_TRUE(other.convert(sample.get())) << "the refused frame gave its buffer back";
}

namespace {

// Packs the channels so that on a little-endian machine the value lies in memory as B, G, R, A.
// For example, bgra(0x20, 0x40, 0xC0, 0xFF) is 0xFFC04020, stored as 20 40 C0 FF.
constexpr std::uint32_t bgra(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a)
{
    return std::uint32_t(b) | std::uint32_t(g) << 8 | std::uint32_t(r) << 16 | std::uint32_t(a) << 24;
}

// A picture in memory of its own, its bytes 0xEE until set.
struct OwnPicture
{
    // The picture's data pointer leads into this vector, so the vector must not be resized after
    // construction. A copied OwnPicture would still point at the original's bytes.
    std::vector<std::uint8_t> bytes;
    FrameConverter::Picture picture;

    OwnPicture(media::FourCC format, int width, int height, std::size_t bytesPerRow = 0)
    {
        picture.width = width;
        picture.height = height;
        // A stride of 0 means tightly packed, four bytes per pixel. A stride that is given must be
        // at least width * 4, or fill() and at() would run from one row into the next.
        picture.bytesPerRow = bytesPerRow ? bytesPerRow : std::size_t(width) * 4;
        picture.format = format;
        bytes.assign(picture.bytesPerRow * std::size_t(height), 0xEE);
        picture.data = bytes.data();
    }
    // Writes the visible pixels only; row padding keeps its 0xEE. Values go through memcpy because
    // a byte vector holds no uint32_t objects to assign to.
    void fill(std::uint32_t value)
    {
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                std::memcpy(bytes.data() + std::size_t(y) * picture.bytesPerRow + std::size_t(x) * 4, &value, 4);
    }
    // Does no range check: x and y must lie inside the picture.
    std::uint32_t at(int x, int y) const
    {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes.data() + std::size_t(y) * picture.bytesPerRow + std::size_t(x) * 4, 4);
        return value;
    }
};

// A source size, a target size and the rectangle, as x, y, width and height, that the source
// should cover in the target.
struct FitCase
{
    char const* name;
    int sourceWidth;
    int sourceHeight;
    int targetWidth;
    int targetHeight;
    FrameConverter::Rect expected;
};

class PictureFitting : public testing::TestWithParam<FitCase>
{
};

} // namespace

TEST_P(PictureFitting, CentresTheSourceInWholePixels)
{
    FitCase const& c = GetParam();
    FrameConverter::Rect const fitted =
        FrameConverter::fitSourceSize(c.sourceWidth, c.sourceHeight, c.targetWidth, c.targetHeight);
    EXPECT_TRUE(fitted == c.expected) << fitted.x << "," << fitted.y << " " << fitted.width << "x" << fitted.height;
}

// The smaller of the two scales wins: 1280x720 into 640x480 gives min(0.5, 0.667), so 640x360 with
// (480 - 360) / 2 = 60 rows above. Offsets come from the size before truncation, which the 1x1000
// case shows: its width is 0.1, so x is 49.95 cut to 49, where a width already cut to 0 would give
// 50.
INSTANTIATE_TEST_SUITE_P(Sizes, PictureFitting,
                         testing::Values(FitCase{"Letterbox", 1280, 720, 640, 480, {0, 60, 640, 360}},
                                         FitCase{"Pillarbox", 640, 480, 1280, 720, {160, 0, 960, 720}},
                                         FitCase{"SameSize", 640, 480, 640, 480, {0, 0, 640, 480}},
                                         // 1365.33 wide, truncated.
                                         FitCase{"Truncated", 1920, 1080, 1366, 768, {0, 0, 1365, 768}},
                                         // 405 wide, x 437.5.
                                         FitCase{"PortraitIntoLandscape", 720, 1280, 1280, 720, {437, 0, 405, 720}},
                                         FitCase{"NarrowerThanAPixel", 1, 1000, 100, 100, {49, 0, 0, 100}},
                                         FitCase{"NothingToFit", 0, 0, 640, 480, {}}),
                         [](testing::TestParamInfo<FitCase> const& info) { return std::string(info.param.name); });

TEST(PictureConversion, CopiesOrSwizzlesPicturesOfTheSameSize)
{
    // Three pixels take 12 bytes, so a stride of 16 leaves 4 bytes of padding per row.
    OwnPicture source(pf::BGRA, 3, 2, 16);
    source.fill(bgra(1, 2, 3, 4));
    OwnPicture copy(pf::BGRA, 3, 2, 16);
    ASSERT_TRUE(FrameConverter::convertPicture(source.picture, copy.picture));
    EXPECT_EQ(copy.bytes, source.bytes) << "the padding goes along with a plain copy";

    OwnPicture rgba(FrameConverter::rgbaFormat, 3, 2);
    std::uint8_t const pixel[4] = {0x10, 0x20, 0x30, 0x40}; // R, G, B, A
    // Writing the six pixels in one run works because this picture has no padding: its stride is 3
    // * 4 = 12.
    for (int i = 0; i < 6; ++i)
        std::memcpy(rgba.bytes.data() + i * 4, pixel, 4);
    OwnPicture swapped(pf::BGRA, 3, 2);
    ASSERT_TRUE(FrameConverter::convertPicture(rgba.picture, swapped.picture));
    // Red and blue trade places while green and alpha stay: bytes 10 20 30 40 become 30 20 10 40.
    // The first and last pixels are checked to cover both rows.
    EXPECT_EQ(swapped.at(0, 0), bgra(0x30, 0x20, 0x10, 0x40));
    EXPECT_EQ(swapped.at(2, 1), bgra(0x30, 0x20, 0x10, 0x40));

    // Converting a picture onto itself is refused before the target is cleared, unlike the
    // refusals in the next test, since clearing would wipe out the source.
    EXPECT_FALSE(FrameConverter::convertPicture(source.picture, source.picture)) << "one buffer on both sides";
    EXPECT_EQ(source.at(2, 1), bgra(1, 2, 3, 4)) << "and that buffer left alone";
}

TEST(PictureConversion, FitsOnBlackAndRefusesOtherLayoutsAfterClearing)
{
    OwnPicture source(pf::BGRA, 1280, 720);
    source.fill(bgra(0x20, 0x40, 0xC0, 0xFF));
    // Each row has 640 * 4 = 2560 bytes of pixels and 64 of padding, so code that took the width
    // for the stride would put the picture in the wrong place.
    OwnPicture target(pf::BGRA, 640, 480, 2624);
    ASSERT_TRUE(FrameConverter::convertPicture(source.picture, target.picture));
    // The picture covers rows 60 to 419, and the checks sit on both sides of each edge. Bars are
    // zero in all four bytes, alpha included.
    EXPECT_EQ(target.at(320, 0), 0u);
    EXPECT_EQ(target.at(320, 59), 0u);
    EXPECT_EQ(target.at(0, 60), bgra(0x20, 0x40, 0xC0, 0xFF));
    EXPECT_EQ(target.at(639, 419), bgra(0x20, 0x40, 0xC0, 0xFF));
    EXPECT_EQ(target.at(320, 420), 0u);
    EXPECT_EQ(target.at(639, 479), 0u);

    // Pillarbox into rows padded to 64 bytes, as the extension's pools make them.
    OwnPicture narrow(pf::BGRA, 200, 100);
    narrow.fill(bgra(0x11, 0x22, 0x33, 0xFF));
    OwnPicture square(pf::BGRA, 100, 100, 448);
    // 200x100 halves to 100x50, which leaves 25 rows free above and below. The picture fills rows
    // 25 to 74, so row 75 is black again.
    ASSERT_TRUE(FrameConverter::convertPicture(narrow.picture, square.picture));
    EXPECT_EQ(square.at(50, 10), 0u) << "bars above a 100 x 50 picture at y 25";
    EXPECT_EQ(square.at(50, 50), bgra(0x11, 0x22, 0x33, 0xFF));
    EXPECT_EQ(square.at(0, 25), bgra(0x11, 0x22, 0x33, 0xFF));
    EXPECT_EQ(square.at(99, 74), bgra(0x11, 0x22, 0x33, 0xFF));
    EXPECT_EQ(square.at(99, 75), 0u);

    // A swizzle is only done at equal size and stride; anything else in RGBA is not drawn.
    OwnPicture rgba(FrameConverter::rgbaFormat, 64, 48);
    rgba.fill(0xFFFFFFFF);
    OwnPicture other(pf::BGRA, 32, 24);
    EXPECT_FALSE(FrameConverter::convertPicture(rgba.picture, other.picture));
    // The target began as 0xEE throughout, so zeros prove that it was cleared although the
    // conversion returned false.
    EXPECT_EQ(other.bytes, std::vector<std::uint8_t>(other.bytes.size(), 0)) << "cleared all the same";

    // No source to read: black.
    OwnPicture cleared(pf::BGRA, 32, 24);
    // A default Picture stands for a missing source. The call reports failure but still blackens
    // the target, so no stale bytes are left to be shown.
    EXPECT_FALSE(FrameConverter::convertPicture(FrameConverter::Picture{}, cleared.picture));
    EXPECT_EQ(cleared.bytes, std::vector<std::uint8_t>(cleared.bytes.size(), 0));
}

TEST(PictureConversion, ScalesByPickingSourcePixelsNeverBlendingThem)
{
    // Columns of alternating colours, shrunk and grown: every pixel drawn is one of the two.
    std::uint32_t const colours[2] = {bgra(3, 3, 3, 0xFF), bgra(0xF0, 0x80, 0x10, 0xFF)};
    OwnPicture source(pf::BGRA, 64, 36);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 64; ++x)
            std::memcpy(source.bytes.data() + std::size_t(y) * source.picture.bytesPerRow + std::size_t(x) * 4,
                        &colours[x % 2], 4);
    // One size shrinks the 64x36 source and the other enlarges it. The scales are 0.625 and about
    // 2.34, neither a whole number, so source columns cannot line up evenly with target columns.
    for (auto const& size : {std::pair<int, int>{40, 30}, std::pair<int, int>{150, 100}}) {
        OwnPicture target(pf::BGRA, size.first, size.second);
        ASSERT_TRUE(FrameConverter::convertPicture(source.picture, target.picture));
        FrameConverter::Rect const fitted = FrameConverter::fitSourceSize(64, 36, size.first, size.second);
        // Only the fitted rectangle is examined, because the bars are 0 and match neither colour.
        // For 40x30 the height is 22.5 cut to 22 and y is 3.75 cut to 3, so rows 3 to 24 are read.
        for (int y = fitted.y; y < fitted.y + fitted.height; ++y)
            for (int x = fitted.x; x < fitted.x + fitted.width; ++x)
                ASSERT_TRUE(target.at(x, y) == colours[0] || target.at(x, y) == colours[1])
                    << size.first << "x" << size.second << " at " << x << "," << y << ": " << std::hex
                    << target.at(x, y);
    }
}
