// The three converters of pixel buffers, checked pixel by pixel against ffmpeg's own conversion of the same bytes.

#include "libcore/media/pixel_buffer_factory.h"
#include "libcore/media/pixel_conversion.h"
#include "tests/libcore/media/media_test_helpers.h"
#include "tests/support/ffmpeg_frames.h"
#include "tests/support/frame_compare.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using core::media::PixelFormat;
using media_test::BufferPtr;

namespace {

struct Conversion
{
    PixelFormat from;
    PixelFormat to;
    char const* ffmpegFrom;
    char const* ffmpegTo;
    int width;
    int height;
    int targetBytesPerPixel;
    char const* channels; // of the target
    std::vector<int> tolerances;
};

std::ostream& operator<<(std::ostream& out, Conversion const& c)
{
    return out << c.ffmpegFrom << " to " << c.ffmpegTo << " at " << c.width << "x" << c.height;
}

// The byte reorderings are exact. ARGB32 to VUY2 is a colour conversion (BT.601, limited range, each pair of
// pixels sharing one chroma sample) that libyuv and ffmpeg compute with different fixed-point precision: libyuv
// uses 8-bit coefficients and averages the pair's RGB, rounded, before its matrix; ffmpeg uses 15-bit
// coefficients on the unrounded sum. Luma therefore lands at most 1 apart and chroma, rounded twice, at most 2.
std::vector<int> const exact{0};
std::vector<int> const uyvyRounding{2, 1, 2, 1};

class PixelBufferConversion : public testing::TestWithParam<Conversion>
{
};

std::string conversionName(testing::TestParamInfo<Conversion> const& info)
{
    return std::string(info.param.ffmpegFrom) + "_to_" + info.param.ffmpegTo + "_" + std::to_string(info.param.width) +
           "x" + std::to_string(info.param.height);
}

} // namespace

TEST_P(PixelBufferConversion, MatchesFfmpeg)
{
    Conversion const& c = GetParam();
    core::media::PixelBufferFactory factory;
    BufferPtr source(factory.create(c.width, c.height, c.from));
    ASSERT_EQ(source->stride(0), c.width * 4);
    QByteArray const input =
        test_support::randomBytes(int(source->bufferSize()), std::uint32_t(c.width * 7919 + c.height));
    std::memcpy(source->data(), input.constData(), std::size_t(input.size()));

    QByteArray const expected =
        test_support::convertWithFfmpeg(input, {QSize(c.width, c.height), c.ffmpegFrom, c.ffmpegTo, {}});
    int const rowBytes = c.width * c.targetBytesPerPixel;
    ASSERT_EQ(expected.size(), rowBytes * c.height);

    BufferPtr converted(core::media::convert(factory, source.buffer(), c.to));
    core::media::PlatformLayout layout;
    ASSERT_TRUE(core::media::platformLayoutOf(c.to, &layout));
    ASSERT_EQ(converted->format(), layout.format);
    ASSERT_EQ(converted->width(), c.width);
    ASSERT_EQ(converted->height(), c.height);
    ASSERT_GE(converted->stride(0), rowBytes);
    ASSERT_GE(converted->bufferSize(), std::size_t(converted->stride(0)) * std::size_t(c.height));

    test_support::PlaneView const actual{converted->constData(), converted->stride(0), rowBytes, c.height};
    test_support::PlaneView const reference = test_support::packedPlane(expected, rowBytes, c.height);
    EXPECT_TRUE(test_support::planesMatch(actual, reference, c.channels, c.tolerances));
    RecordProperty("difference", test_support::describe(test_support::compareBytes(actual, reference, exact)));
    // The source is read, never written.
    EXPECT_EQ(std::memcmp(source->constData(), input.constData(), std::size_t(input.size())), 0);
}

INSTANTIATE_TEST_SUITE_P(
    ToArgb, PixelBufferConversion,
    testing::Values(Conversion{PixelFormat::ARGB32, PixelFormat::ARGB, "bgra", "argb", 1, 1, 4, "ARGB", exact},
                    Conversion{PixelFormat::ARGB32, PixelFormat::ARGB, "bgra", "argb", 7, 5, 4, "ARGB", exact},
                    Conversion{PixelFormat::ARGB32, PixelFormat::ARGB, "bgra", "argb", 1920, 1080, 4, "ARGB", exact}),
    conversionName);

INSTANTIATE_TEST_SUITE_P(
    ToArgb32, PixelBufferConversion,
    testing::Values(Conversion{PixelFormat::ARGB, PixelFormat::ARGB32, "argb", "bgra", 1, 1, 4, "BGRA", exact},
                    Conversion{PixelFormat::ARGB, PixelFormat::ARGB32, "argb", "bgra", 7, 5, 4, "BGRA", exact},
                    Conversion{PixelFormat::ARGB, PixelFormat::ARGB32, "argb", "bgra", 1920, 1080, 4, "BGRA", exact}),
    conversionName);

// VUY2 holds whole pixel pairs, so widths stay even; heights may be odd.
INSTANTIATE_TEST_SUITE_P(ToVuy2, PixelBufferConversion,
                         testing::Values(Conversion{PixelFormat::ARGB32, PixelFormat::VUY2, "bgra", "uyvy422", 2, 1, 2,
                                                    "UYVY", uyvyRounding},
                                         Conversion{PixelFormat::ARGB32, PixelFormat::VUY2, "bgra", "uyvy422", 6, 5, 2,
                                                    "UYVY", uyvyRounding},
                                         Conversion{PixelFormat::ARGB32, PixelFormat::VUY2, "bgra", "uyvy422", 1920,
                                                    1080, 2, "UYVY", uyvyRounding}),
                         conversionName);

TEST(PixelBufferConversionColours, PutsWellKnownColoursWhereBt601LimitedRangePutsThem)
{
    // Two pixel pairs of solid colour, so no averaging blurs them: white and pure red.
    std::uint8_t const bgra[] = {255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    core::media::PixelBufferFactory factory;
    BufferPtr source(factory.create(4, 1, PixelFormat::ARGB32));
    std::memcpy(source->data(), bgra, sizeof bgra);

    BufferPtr converted(core::media::convert(factory, source.buffer(), PixelFormat::VUY2));
    std::uint8_t const* const uyvy = converted->constData();
    // White: Y 235, U and V at the neutral 128.
    EXPECT_NEAR(uyvy[0], 128, 1);
    EXPECT_NEAR(uyvy[1], 235, 1);
    EXPECT_NEAR(uyvy[2], 128, 1);
    EXPECT_NEAR(uyvy[3], 235, 1);
    // Red: Y 81, U 90, V 240.
    EXPECT_NEAR(uyvy[4], 90, 1);
    EXPECT_NEAR(uyvy[5], 81, 1);
    EXPECT_NEAR(uyvy[6], 240, 1);
    EXPECT_NEAR(uyvy[7], 81, 1);
}
