// The conversion of captured frames to BGRA, checked against ffmpeg's own conversion of the same bytes.

#include "platform/capture/frame_converter.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/sample_buffer.h"
#include "tests/support/ffmpeg_frames.h"
#include "tests/support/frame_compare.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

namespace media = platform::media;
namespace pf = platform::media::pixel_format;
using platform::capture::FrameConverter;

namespace {

struct Conversion
{
    media::FourCC layout;
    char const* ffmpegName;
    int width;
    int height;
    // Largest difference per B, G, R, A byte.
    std::vector<int> tolerances;
};

std::ostream& operator<<(std::ostream& out, Conversion const& c)
{
    return out << c.ffmpegName << " at " << c.width << "x" << c.height;
}

// libyuv and ffmpeg both convert BT.601 limited-range YUV with fixed-point coefficients of different precision
// (libyuv 6-bit fractions, ffmpeg's accurate rounding 15-bit), and clip at different points; random samples, far
// outside the legal range included, stay within these bounds. The byte reorderings are exact.
std::vector<int> const yuvRounding{4, 4, 4, 0};
std::vector<int> const exact{0};

class FrameConversion : public testing::TestWithParam<Conversion>
{
};

// Fills a pixel buffer's planes from bytes laid out as ffmpeg's rawvideo (planes one after another, rows unpadded).
void fill(media::PixelBuffer* pixels, QByteArray const& bytes)
{
    ASSERT_TRUE(pixels->lockBaseAddress(media::PixelBuffer::LockMode::ReadWrite));
    std::size_t const planes = std::max<std::size_t>(1, pixels->planeCount());
    std::size_t offset = 0;
    for (std::size_t plane = 0; plane < planes; ++plane) {
        media::PlaneGeometry geometry;
        ASSERT_TRUE(media::planeGeometry(pixels->pixelFormat(), pixels->width(), pixels->height(), plane, &geometry));
        std::uint8_t* base = pixels->isPlanar() ? pixels->baseAddressOfPlane(plane) : pixels->baseAddress();
        std::size_t const stride = pixels->isPlanar() ? pixels->bytesPerRowOfPlane(plane) : pixels->bytesPerRow();
        for (int row = 0; row < geometry.height; ++row) {
            ASSERT_LE(offset + geometry.minBytesPerRow, std::size_t(bytes.size()));
            std::memcpy(base + std::size_t(row) * stride, bytes.constData() + offset, geometry.minBytesPerRow);
            offset += geometry.minBytesPerRow;
        }
    }
    ASSERT_EQ(offset, std::size_t(bytes.size()));
    pixels->unlockBaseAddress(media::PixelBuffer::LockMode::ReadWrite);
}

} // namespace

TEST_P(FrameConversion, MatchesFfmpeg)
{
    Conversion const& c = GetParam();
    auto pixels = media::Ref<media::PixelBuffer>::adopt(media::PixelBuffer::create(c.layout, c.width, c.height));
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
            char* first = input.data() + lumaBytes + plane * rowBytes * chromaRows;
            for (int row = 1; row < chromaRows; ++row) {
                std::memcpy(first + row * rowBytes, first, std::size_t(rowBytes));
            }
        }
    }
    fill(pixels.get(), input);
    auto sample = media::Ref<media::SampleBuffer>::adopt(
        media::SampleBuffer::createForPixelBuffer(pixels.get(), media::MediaTime::make(42, 1000)));

    FrameConverter converter(c.width, c.height, 2);
    auto converted = converter.convert(sample.get());
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->presentationTimeStamp().value, 42);
    auto* out = converted->pixelBuffer();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->pixelFormat(), pf::BGRA);
    ASSERT_TRUE(out->lockBaseAddress(media::PixelBuffer::LockMode::ReadOnly));

    QByteArray const expected = test_support::convertWithFfmpeg(
        input, {QSize(c.width, c.height), c.ffmpegName, "bgra", {"-sws_flags", "accurate_rnd+bitexact"}});
    test_support::PlaneView actual{out->baseAddress(), int(out->bytesPerRow()), c.width * 4, c.height};
    auto const reference = test_support::packedPlane(expected, c.width * 4, c.height);
    EXPECT_TRUE(test_support::planesMatch(actual, reference, "BGRA", c.tolerances));
    RecordProperty("difference", test_support::describe(test_support::compareBytes(actual, reference, {0})));
    out->unlockBaseAddress(media::PixelBuffer::LockMode::ReadOnly);
}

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
    EXPECT_FALSE(converter.convert(sample.get())) << "a third frame while two are held";
    first = {};
    EXPECT_TRUE(converter.convert(sample.get()));

    // Frames outlive their converter.
    auto kept = converter.convert(sample.get());
    second = {};
    kept = converter.convert(sample.get());
    ASSERT_TRUE(kept);
    {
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
    FrameConverter other(32, 16, 1);
    EXPECT_FALSE(other.convert(odd.get()));
    EXPECT_TRUE(other.convert(sample.get())) << "the refused frame gave its buffer back";
}
