// The plug-in's conversion of decoded pictures to BGRA: a picture of coloured blocks made into YUV with a given
// matrix and range comes back as the same colours, in the right byte order, also at odd sizes.

#include "platform/p2p/bgra_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using platform::p2p::BgraConverter;

constexpr int Block = 8;
// Saturated and mixed colours (B, G, R): a swap of red and blue or a wrong matrix or range moves them far.
constexpr uint8_t Palette[][3] = {{0, 0, 255},    {0, 255, 0},   {255, 0, 0},     {0, 255, 255}, {255, 0, 255},
                                  {80, 140, 220}, {200, 60, 30}, {128, 128, 128}, {16, 16, 16},  {240, 240, 240}};
constexpr int PaletteSize = int(sizeof Palette / sizeof Palette[0]);

uint8_t const* colourOf(int x, int y)
{
    return Palette[(x / Block + 3 * (y / Block)) % PaletteSize];
}

// The blocks as packed BGRA.
std::vector<uint8_t> blocks(int width, int height)
{
    std::vector<uint8_t> pixels(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* const pixel = &pixels[(std::size_t(y) * width + x) * 4];
            std::copy_n(colourOf(x, y), 3, pixel);
            pixel[3] = 255;
        }
    return pixels;
}

// The pixels converted by GStreamer into `format` of that matrix and range.
GstBuffer* encoded(std::vector<uint8_t>& bgra, GstVideoInfo const& info)
{
    GstVideoInfo source;
    gst_video_info_set_format(&source, GST_VIDEO_FORMAT_BGRA, guint(info.width), guint(info.height));
    source.fps_n = info.fps_n;
    source.fps_d = info.fps_d;
    GstBuffer* const input =
        gst_buffer_new_wrapped_full(GstMemoryFlags(0), bgra.data(), bgra.size(), 0, bgra.size(), nullptr, nullptr);
    GstBuffer* const output = gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&info), nullptr);
    GstVideoFrame in;
    GstVideoFrame out;
    EXPECT_TRUE(gst_video_frame_map(&in, &source, input, GST_MAP_READ));
    EXPECT_TRUE(gst_video_frame_map(&out, const_cast<GstVideoInfo*>(&info), output, GST_MAP_WRITE));
    GstVideoConverter* const converter = gst_video_converter_new(&source, &info, nullptr);
    gst_video_converter_frame(converter, &in, &out);
    gst_video_converter_free(converter);
    gst_video_frame_unmap(&out);
    gst_video_frame_unmap(&in);
    gst_buffer_unref(input);
    return output;
}

TEST(P2pBgraConverter, GivesBackTheColoursOfEachMatrixAndSize)
{
    gst_init(nullptr, nullptr);
    struct Case
    {
        char const* what;
        GstVideoFormat format;
        GstVideoColorMatrix matrix;
        GstVideoColorRange range;
        int width;
        int height;
    };
    Case const cases[] = {
        {"BT.709, limited", GST_VIDEO_FORMAT_I420, GST_VIDEO_COLOR_MATRIX_BT709, GST_VIDEO_COLOR_RANGE_16_235, 64, 48},
        {"BT.601, limited", GST_VIDEO_FORMAT_I420, GST_VIDEO_COLOR_MATRIX_BT601, GST_VIDEO_COLOR_RANGE_16_235, 64, 48},
        {"BT.709, full", GST_VIDEO_FORMAT_I420, GST_VIDEO_COLOR_MATRIX_BT709, GST_VIDEO_COLOR_RANGE_0_255, 64, 48},
        {"BT.601, full", GST_VIDEO_FORMAT_I420, GST_VIDEO_COLOR_MATRIX_BT601, GST_VIDEO_COLOR_RANGE_0_255, 64, 48},
        {"odd width and height", GST_VIDEO_FORMAT_I420, GST_VIDEO_COLOR_MATRIX_BT709, GST_VIDEO_COLOR_RANGE_16_235, 41,
         25},
        {"SMPTE 240M", GST_VIDEO_FORMAT_I420, GST_VIDEO_COLOR_MATRIX_SMPTE240M, GST_VIDEO_COLOR_RANGE_16_235, 64, 48},
        {"NV12", GST_VIDEO_FORMAT_NV12, GST_VIDEO_COLOR_MATRIX_BT709, GST_VIDEO_COLOR_RANGE_16_235, 41, 25},
    };
    // One converter for all: each case's input differs from the last one's.
    BgraConverter converter;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        GstVideoInfo info;
        gst_video_info_set_format(&info, c.format, guint(c.width), guint(c.height));
        info.fps_n = 30;
        info.fps_d = 1;
        info.colorimetry.matrix = c.matrix;
        info.colorimetry.range = c.range;
        std::vector<uint8_t> original = blocks(c.width, c.height);
        GstBuffer* const yuv = encoded(original, info);
        GstVideoFrame input;
        ASSERT_TRUE(gst_video_frame_map(&input, &info, yuv, GST_MAP_READ));
        std::vector<uint8_t> back(original.size() + 4, 0x5a);
        EXPECT_TRUE(converter.convert(&input, back.data()));
        gst_video_frame_unmap(&input);
        gst_buffer_unref(yuv);

        // Away from the blocks' edges, where the chroma of a neighbour may be blended in.
        int worst = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                if (x % Block < 2 || x % Block > 5 || y % Block < 2 || y % Block > 5)
                    continue;
                uint8_t const* const pixel = &back[(std::size_t(y) * c.width + x) * 4];
                for (int channel = 0; channel < 3; ++channel)
                    worst = std::max(worst, std::abs(int(pixel[channel]) - int(colourOf(x, y)[channel])));
                EXPECT_EQ(pixel[3], 255) << x << "," << y;
            }
        EXPECT_LE(worst, 6);
        EXPECT_EQ(back[original.size()], 0x5a) << "nothing written past the picture";
    }
}

TEST(P2pBgraConverter, RefusesAPictureItCannotWrite)
{
    gst_init(nullptr, nullptr);
    GstVideoInfo info;
    gst_video_info_set_format(&info, GST_VIDEO_FORMAT_I420, 16, 16);
    GstBuffer* const buffer = gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&info), nullptr);
    GstVideoFrame input;
    ASSERT_TRUE(gst_video_frame_map(&input, &info, buffer, GST_MAP_READ));
    BgraConverter converter;
    EXPECT_FALSE(converter.convert(&input, nullptr));
    gst_video_frame_unmap(&input);
    gst_buffer_unref(buffer);
}

} // namespace
