// The Vulkan back-end's conversion table and the geometry of its kernels, without a device: the planes each pixel
// format is read as, the formats without a converter, and the rectangle and parameters of the area downscaler.

#include "libcore/video/interfaces/render/i_converter.h"
#include "libcore/video/metal/image_converter/image_converter_factory.h"
#include "libcore/video/metal/image_converter/image_converter_formats.h"
#include "libcore/video/metal/interpolation/inter_area_downscaler.h"

#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Looks each pixel format up and compares what comes back with values written out by hand: kernel
// name, plane sizes, byte offsets and strides. The same is done for the downscaler's two helper
// functions, the one that clamps a rectangle and the one that turns the clamped rectangle into
// shader parameters. Cases sit in local tables and run in a loop, with the case named in each
// failure. Only log records, captured around the calls, stand in for any outside effect.
VZ_USE_TEST_MAIN(core_application);

namespace metal_converter_format_test {

using core::media::PixelFormat;
using core::video::metal::DownscaleParams;
namespace render = core::video::render;

constexpr unsigned bgra8 = render::kConverterFormatBGRA8;
constexpr unsigned rgba8 = render::kConverterFormatRGBA8;
constexpr unsigned r8 = render::kConverterFormatR8;
constexpr unsigned rg8 = render::kConverterFormatRG8;

// What one plane of a frame must be read as. The size counts texels of the plane's own format, not
// pixels of the frame: 640 pixels of packed 4:2:2 make 320 texels of four bytes.
struct PlaneCase
{
    QSize size;
    unsigned format;
    // Bytes from the start of the frame, with planes lying one after another without padding.
    // UYVA's alpha begins after two bytes for each pixel, at 2 * 640 * 360 = 460800.
    unsigned long offset;
    // Bytes a row, or -1, which is expected of all formats here but UYVA. That one states its
    // strides: 1280 for 640 pixels of two bytes, and 640 for one-byte alpha.
    int stride;
};

// Several requested formats may share one entry of the table, so the format asked for and the
// format the entry reports are kept apart: UYVY is asked for, VUY2 comes back.
struct FormatCase
{
    char const* name;
    PixelFormat requested;
    PixelFormat key;
    char const* kernel;
    // The exact set, not a minimum: a format that is accepted but not listed fails the test too.
    std::vector<PixelFormat> supported;
    QSize frame;
    std::vector<PlaneCase> planes;
};

TEST(MetalConverterFormats, EachConvertibleFormatDescribesItsKernelAndPlanes)
{
    // Odd sizes round in opposite directions. A 1281-pixel UYVY row needs 641 texels, rounded up,
    // while the chroma of a 7 x 5 NV12 frame is 3 x 2, rounded down, and starts at byte 7 * 5 =
    // 35.
    std::vector<FormatCase> const cases = {
        {"ARGB32 premultiplied",
         PixelFormat::ARGB32_Premultiplied,
         PixelFormat::RGB32,
         "convertFromRGB32",
         {PixelFormat::ARGB32_Premultiplied, PixelFormat::ARGB32, PixelFormat::RGB32},
         {64, 32},
         {{{64, 32}, rgba8, 0, -1}}},
        {"ARGB32",
         PixelFormat::ARGB32,
         PixelFormat::RGB32,
         "convertFromRGB32",
         {PixelFormat::ARGB32_Premultiplied, PixelFormat::ARGB32, PixelFormat::RGB32},
         {64, 32},
         {{{64, 32}, rgba8, 0, -1}}},
        // ARGB takes the RGB32 kernel but is not among the formats the converter keeps for.
        {"ARGB",
         PixelFormat::ARGB,
         PixelFormat::RGB32,
         "convertFromRGB32",
         {PixelFormat::ARGB32_Premultiplied, PixelFormat::ARGB32, PixelFormat::RGB32},
         {64, 32},
         {{{64, 32}, rgba8, 0, -1}}},
        // Two pixels a texel; an odd last column has a texel of its own.
        {"UYVY",
         PixelFormat::UYVY,
         PixelFormat::VUY2,
         "convertFromUYVY",
         {PixelFormat::VUY2, PixelFormat::UYVY},
         {1281, 3},
         {{{641, 3}, rgba8, 0, -1}}},
        {"VUY2",
         PixelFormat::VUY2,
         PixelFormat::VUY2,
         "convertFromUYVY",
         {PixelFormat::VUY2, PixelFormat::UYVY},
         {640, 480},
         {{{320, 480}, rgba8, 0, -1}}},
        {"NV12 1080p",
         PixelFormat::NV12,
         PixelFormat::NV12,
         "convertFromNV12",
         {PixelFormat::NV12},
         {1920, 1080},
         {{{1920, 1080}, r8, 0, -1}, {{960, 540}, rg8, 1920ul * 1080ul, -1}}},
        {"NV12 odd",
         PixelFormat::NV12,
         PixelFormat::NV12,
         "convertFromNV12",
         {PixelFormat::NV12},
         {7, 5},
         {{{7, 5}, r8, 0, -1}, {{3, 2}, rg8, 35, -1}}},
        {"UYVA",
         PixelFormat::UYVA,
         PixelFormat::UYVA,
         "convertFromUYVA",
         {PixelFormat::UYVA},
         {640, 360},
         {{{320, 360}, rgba8, 0, 1280}, {{640, 360}, r8, 2ul * 640ul * 360ul, 640}}},
    };
    for (FormatCase const& c : cases) {
        SCOPED_TRACE(c.name);
        render::ConverterFormat const format = render::getImageConverterFormat(c.requested);
        EXPECT_EQ(format.getFormat(), c.key);
        // The output is BGRA for all of them, even where the input plane is read as RGBA.
        EXPECT_EQ(format.textureFormat(), bgra8);
        EXPECT_EQ(format.converterFunctionName(), QString::fromLatin1(c.kernel));
        // Must stop the test on a mismatch, since the loop below indexes the expected planes by
        // the converter's own count.
        ASSERT_EQ(format.inputTextureCount(), int(c.planes.size()));
        for (int plane = 0; plane < format.inputTextureCount(); ++plane) {
            SCOPED_TRACE(plane);
            PlaneCase const& expected = c.planes[std::size_t(plane)];
            EXPECT_EQ(format.inputTextureSize(c.frame, plane), expected.size);
            EXPECT_EQ(format.inputTextureFormat(plane), expected.format);
            EXPECT_EQ(format.inputTextureByteOffset(c.frame, plane), expected.offset);
            EXPECT_EQ(format.inputTextureLineStride(c.frame, plane), expected.stride);
        }
        for (PixelFormat other : core::media::allFormats()) {
            bool const expected = std::find(c.supported.begin(), c.supported.end(), other) != c.supported.end();
            EXPECT_EQ(format.supportsFormat(other), expected) << int(other);
        }
    }
}

// A chroma texel is two interleaved bytes and a luma texel one, hence the two alignments. The
// static size function must give the same halves as the table does.
TEST(MetalConverterFormats, NV12UnpacksChromaOfTheLumaAlignmentTwo)
{
    render::ConverterFormat const format = render::imageConverterNV12();
    EXPECT_EQ(format.textureUnpackAlignment(0), 1);
    EXPECT_EQ(format.textureUnpackAlignment(1), 2);
    EXPECT_EQ(render::NV12::inputTextureSize(QSize(1920, 1080), 1), QSize(960, 540));
    EXPECT_EQ(render::NV12::inputTextureSize(QSize(1920, 1080), 0), QSize(1920, 1080));
}

TEST(MetalConverterFormats, FormatsWithoutAKernelAreLoggedAndGetNoConverter)
{
    struct Case
    {
        PixelFormat format;
        // The format's number as the log message ends with it, which also pins the enumerator's
        // value.
        char const* number;
    };
    for (Case const& c : {Case{PixelFormat::YUY2, "11"}, Case{PixelFormat::I420, "13"}}) {
        SCOPED_TRACE(c.number);
        render::IConverter* converter = nullptr;
        // Starts as a valid format, so that Unknown can only come from the lookup.
        PixelFormat key = PixelFormat::RGB32;
        auto const records = test_support::recordsLoggedBy([&] {
            key = render::getImageConverterFormat(c.format).getFormat();
            converter = core::video::metal::getImageConverter(nullptr, c.format, nullptr);
        });
        EXPECT_EQ(key, PixelFormat::Unknown);
        EXPECT_EQ(converter, nullptr);
        // Null when the test passes, and deleting null does nothing; a converter returned by
        // mistake is still freed, because the expectation above does not stop the test.
        delete converter;
        std::string const text = std::string("Metal Image Converter: no converter for the format: ") + c.number;
        // Once for the table, once for the factory that asks it.
        ASSERT_EQ(test_support::countText(records, text), 2u);
        for (auto const& record : records) {
            EXPECT_EQ(record.module, "vulkan");
            EXPECT_EQ(record.level, "ERROR");
        }
    }
}

// ----- The downscaler's rectangle and parameters

TEST(MetalDownscaleParams, TheSourceRectangleIsClampedToTheSource)
{
    struct Case
    {
        char const* name;
        QSize source;
        QRect asked;
        QRect used;
    };
    // A rectangle partly outside keeps only its overlap: 100 columns from 600 on leave 40 of 640,
    // and 100 columns from -20 on end at 80. One without any overlap, or an empty one, stands for
    // the whole source.
    std::vector<Case> const cases = {
        {"inside", {1920, 1080}, {100, 50, 200, 100}, {100, 50, 200, 100}},
        {"whole", {1280, 720}, {0, 0, 1280, 720}, {0, 0, 1280, 720}},
        {"beyond the right and bottom", {640, 480}, {600, 400, 100, 100}, {600, 400, 40, 80}},
        {"before the left and top", {640, 480}, {-20, -10, 100, 50}, {0, 0, 80, 40}},
        {"around the whole source", {640, 480}, {-1, -1, 1000, 1000}, {0, 0, 640, 480}},
        {"wholly right of it", {640, 480}, {700, 0, 50, 50}, {0, 0, 640, 480}},
        {"wholly above it", {640, 480}, {0, -100, 50, 50}, {0, 0, 640, 480}},
        {"empty", {640, 480}, {10, 10, 0, 0}, {0, 0, 640, 480}},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(core::video::metal::downscaleSourceRect(c.source, c.asked), c.used) << c.name;
    }
}

TEST(MetalDownscaleParams, ScalesAreSourcePixelsPerTargetPixel)
{
    struct Case
    {
        QRect area;
        QSize target;
        std::uint32_t offset[2];
        float scales[2];
    };
    // Each scale is area over target by axis, so 9 columns into 2 give 4.5. The offset is the
    // area's own corner, unchanged by the scale.
    for (Case const& c :
         {Case{{0, 0, 1280, 720}, {320, 180}, {0, 0}, {4.f, 4.f}},
          Case{{100, 50, 200, 100}, {50, 25}, {100, 50}, {4.f, 4.f}}, Case{{0, 0, 10, 4}, {4, 4}, {0, 0}, {2.5f, 1.f}},
          Case{{3, 7, 9, 5}, {2, 5}, {3, 7}, {4.5f, 1.f}}}) {
        DownscaleParams const params = core::video::metal::downscaleParams(c.area, c.target);
        EXPECT_EQ(params.srcOffset[0], c.offset[0]);
        EXPECT_EQ(params.srcOffset[1], c.offset[1]);
        EXPECT_FLOAT_EQ(params.scales[0], c.scales[0]);
        EXPECT_FLOAT_EQ(params.scales[1], c.scales[1]);
        // The reciprocal of the source area under one target pixel: 4 x 4 gives 0.0625, and 2.5 x
        // 1 gives 0.4.
        EXPECT_FLOAT_EQ(params.invArea, 1.f / (c.scales[0] * c.scales[1]));
    }
}

} // namespace metal_converter_format_test
