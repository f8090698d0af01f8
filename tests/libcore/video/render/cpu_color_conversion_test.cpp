// Every converter of the software back-end, checked pixel by pixel against ffmpeg's own conversion of the same
// frame to bgra: tight and padded strides, odd widths and heights where the format has them, and the pixel
// buffers the back-end's factory makes.

#include "libcore/media/image_sample.h"
#include "libcore/media/raw_frame_sample.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/render/cpu_context.h"
#include "libcore/video/render/cpu_image_converter.h"
#include "tests/libcore/video/render/memory_frame.h"
#include "tests/support/ffmpeg_frames.h"
#include "tests/support/frame_compare.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

using core::media::ImageSample;
using core::media::IVideoSample;
using core::media::PixelFormat;
using core::video::render::IConverter;
using render_test::MemoryFrame;

namespace {

int halfUp(int value)
{
    return (value + 1) / 2;
}

// How ffmpeg's rawvideo lays out the input of each format, and which tolerance its conversion to bgra is held to.
struct FormatInfo
{
    PixelFormat format;
    char const* name;
    char const* ffmpegFormat;
    // Per byte of the bgra output: B, G, R, A.
    std::vector<int> tolerances;
};

// The byte copies are exact. For the YUV formats ffmpeg is asked for nearest-neighbour chroma, as libyuv reads
// it (each chroma sample serves its two or four pixels unchanged), and both use BT.601 limited range; they still
// round differently: libyuv multiplies with 6-bit fixed-point coefficients and cuts the blue one from 2.018 to
// 2.0 (the largest its 8-bit vector multipliers hold), swscale works with 13 to 15 bits and rounds. Over random
// frames, which reach the extremes of every channel, blue lands at most 4 apart, green and red at most 3; about
// 60 % of the bytes match exactly and 0.05 % reach the largest difference. ffmpeg also takes the alpha of
// yuva422p through its 15-bit intermediate and gives back up to 1 off the plane's byte, which the converter
// copies unchanged.
std::vector<int> const exact{0};
std::vector<int> const yuvRounding{4, 3, 3, 0};
std::vector<int> const yuvaRounding{4, 3, 3, 1};

FormatInfo const& infoOf(PixelFormat format)
{
    static std::vector<FormatInfo> const infos{
        {PixelFormat::ARGB32, "ARGB32", "bgra", exact},
        {PixelFormat::BGRX, "BGRX", "bgr0", exact},
        {PixelFormat::UYVY, "UYVY", "uyvy422", yuvRounding},
        {PixelFormat::VUY2, "VUY2", "uyvy422", yuvRounding},
        {PixelFormat::I420, "I420", "yuv420p", yuvRounding},
        {PixelFormat::NV12, "NV12", "nv12", yuvRounding},
        // ffmpeg has no UYVY with an alpha plane; its planar 4:2:2 with alpha carries the same samples.
        {PixelFormat::UYVA, "UYVA", "yuva422p", yuvaRounding},
    };
    for (FormatInfo const& info : infos) {
        if (info.format == format) {
            return info;
        }
    }
    throw std::logic_error("no format info");
}

// Chroma subsampling of each format: whether pairs of columns, and pairs of rows, share one chroma sample.
bool pairsColumns(PixelFormat format)
{
    return format != PixelFormat::ARGB32 && format != PixelFormat::BGRX;
}

bool pairsRows(PixelFormat format)
{
    return format == PixelFormat::I420 || format == PixelFormat::NV12;
}

// The size of the frame ffmpeg converts for a frame of width x height. swscale reads the chroma of an odd size as
// a picture of its own and stretches it over the luma (9 chroma rows over 17 luma rows), whereas the layout gives
// every chroma sample exactly its two pixels, as libyuv reads it. So ffmpeg gets the frame grown by one column or
// row to even, with the same chroma samples, and the test compares the width x height part of what it makes.
QSize ffmpegSize(PixelFormat format, int width, int height)
{
    return QSize(pairsColumns(format) ? halfUp(width) * 2 : width, pairsRows(format) ? halfUp(height) * 2 : height);
}

// The bytes of one frame as ffmpeg reads it, for a frame of that (ffmpeg) size.
int ffmpegByteCount(PixelFormat format, QSize size)
{
    int const width = size.width();
    int const height = size.height();
    switch (format) {
    case PixelFormat::ARGB32:
    case PixelFormat::BGRX:
        return width * height * 4;
    case PixelFormat::UYVY:
    case PixelFormat::VUY2:
        return width * 2 * height;
    case PixelFormat::I420:
    case PixelFormat::NV12:
        return width * height * 3 / 2;
    case PixelFormat::UYVA:
        return width * height * 3;
    default:
        throw std::logic_error("no ffmpeg layout");
    }
}

void copyRows(QByteArray& to, int toOffset, int toStride, QByteArray const& from, int fromOffset, int fromStride,
              int rowBytes, int rows)
{
    for (int row = 0; row < rows; ++row) {
        std::memcpy(to.data() + toOffset + row * toStride, from.constData() + fromOffset + row * fromStride,
                    std::size_t(rowBytes));
    }
}

// The width x height frame inside the ffmpeg frame, laid out as the converters read it, the first plane's rows
// stride bytes apart. Padding bytes hold a marker, so that reading them shows as a mismatch.
QByteArray frameBytes(PixelFormat format, QByteArray const& input, int width, int height, int stride)
{
    QSize const outer = ffmpegSize(format, width, height);
    int const outerWidth = outer.width();
    int const outerHeight = outer.height();
    int const chromaWidth = halfUp(width);
    int const chromaRows = halfUp(height);
    QByteArray frame;
    switch (format) {
    case PixelFormat::ARGB32:
    case PixelFormat::BGRX:
        frame.fill(char(0xA5), stride * height);
        copyRows(frame, 0, stride, input, 0, outerWidth * 4, width * 4, height);
        break;
    case PixelFormat::UYVY:
    case PixelFormat::VUY2:
        // An odd width's last pair keeps the luma of the column ffmpeg has in addition; it is read, not shown.
        frame.fill(char(0xA5), stride * height);
        copyRows(frame, 0, stride, input, 0, outerWidth * 2, chromaWidth * 4, height);
        break;
    case PixelFormat::I420: {
        int const chromaStride = halfUp(stride);
        int const uOffset = outerWidth * outerHeight;
        int const vOffset = uOffset + uOffset / 4;
        frame.fill(char(0xA5), stride * height + 2 * chromaStride * chromaRows);
        copyRows(frame, 0, stride, input, 0, outerWidth, width, height);
        copyRows(frame, stride * height, chromaStride, input, uOffset, outerWidth / 2, chromaWidth, chromaRows);
        copyRows(frame, stride * height + chromaStride * chromaRows, chromaStride, input, vOffset, outerWidth / 2,
                 chromaWidth, chromaRows);
        break;
    }
    case PixelFormat::NV12:
        frame.fill(char(0xA5), stride * (height + chromaRows));
        copyRows(frame, 0, stride, input, 0, outerWidth, width, height);
        copyRows(frame, stride * height, stride, input, outerWidth * outerHeight, outerWidth, chromaWidth * 2,
                 chromaRows);
        break;
    case PixelFormat::UYVA: {
        // yuva422p: Y, U, V, A planes; UYVA: U Y V Y pairs, then the alpha plane with rows of width bytes.
        frame.fill(char(0xA5), stride * height + width * height);
        int const lumaBytes = outerWidth * height;
        auto const* const y = reinterpret_cast<std::uint8_t const*>(input.constData());
        std::uint8_t const* const u = y + lumaBytes;
        std::uint8_t const* const v = u + lumaBytes / 2;
        std::uint8_t const* const a = v + lumaBytes / 2;
        auto* const out = reinterpret_cast<std::uint8_t*>(frame.data());
        for (int row = 0; row < height; ++row) {
            std::uint8_t* const pairs = out + row * stride;
            for (int pair = 0; pair < chromaWidth; ++pair) {
                pairs[4 * pair + 0] = u[row * chromaWidth + pair];
                pairs[4 * pair + 1] = y[row * outerWidth + 2 * pair];
                pairs[4 * pair + 2] = v[row * chromaWidth + pair];
                pairs[4 * pair + 3] = y[row * outerWidth + 2 * pair + 1];
            }
            std::memcpy(out + stride * height + row * width, a + row * outerWidth, std::size_t(width));
        }
        break;
    }
    default:
        throw std::logic_error("no frame layout");
    }
    return frame;
}

struct Reference
{
    QByteArray input; // as ffmpeg reads it, for the frame of ffmpegSize()
    QByteArray bgra;  // width x height pixels of ffmpeg's result, with the fourth byte the converter should write
};

// One ffmpeg run per format and size; the padded-stride cases reuse it.
Reference const& reference(PixelFormat format, int width, int height)
{
    static std::map<std::tuple<int, int, int>, Reference> cache;
    auto const key = std::make_tuple(int(format), width, height);
    auto found = cache.find(key);
    if (found != cache.end()) {
        return found->second;
    }
    QSize const outer = ffmpegSize(format, width, height);
    Reference made;
    made.input = test_support::randomBytes(ffmpegByteCount(format, outer),
                                           std::uint32_t(int(format) * 104729 + width * 7919 + height));
    QStringList options;
    if (pairsColumns(format)) {
        // libyuv gives each chroma sample to its pixels unchanged; swscale's default would interpolate NV12's.
        options << "-sws_flags"
                << "neighbor";
    }
    QByteArray const converted =
        test_support::convertWithFfmpeg(made.input, {outer, infoOf(format).ffmpegFormat, "bgra", options});
    made.bgra.resize(width * height * 4);
    for (int row = 0; row < height; ++row) {
        std::memcpy(made.bgra.data() + row * width * 4, converted.constData() + row * outer.width() * 4,
                    std::size_t(width) * 4);
    }
    if (format == PixelFormat::BGRX) {
        // ffmpeg writes an opaque alpha for bgr0; the converter passes the fourth byte on as it is.
        for (int i = 3; i < made.bgra.size(); i += 4) {
            made.bgra[i] = made.input[i];
        }
    }
    return cache.emplace(key, made).first->second;
}

// The first plane's stride that the converters read for a frame without padding.
int tightStride(PixelFormat format, int width)
{
    switch (format) {
    case PixelFormat::ARGB32:
    case PixelFormat::BGRX:
        return width * 4;
    case PixelFormat::UYVY:
    case PixelFormat::VUY2:
    case PixelFormat::UYVA:
        return halfUp(width) * 4;
    case PixelFormat::I420:
        return width;
    case PixelFormat::NV12:
        return halfUp(width) * 2;
    default:
        throw std::logic_error("no stride");
    }
}

// One past the last byte of the last row of the last plane.
std::size_t lastByteRead(PixelFormat format, int stride, int width, int height)
{
    switch (format) {
    case PixelFormat::ARGB32:
    case PixelFormat::BGRX:
        return std::size_t(stride) * (height - 1) + std::size_t(width) * 4;
    case PixelFormat::UYVY:
    case PixelFormat::VUY2:
        return std::size_t(stride) * (height - 1) + std::size_t(halfUp(width)) * 4;
    case PixelFormat::I420:
        return std::size_t(stride) * height + std::size_t(halfUp(stride)) * (2 * halfUp(height) - 1) +
               std::size_t(halfUp(width));
    case PixelFormat::NV12:
        return std::size_t(stride) * (height + halfUp(height) - 1) + std::size_t(halfUp(width)) * 2;
    case PixelFormat::UYVA:
        return std::size_t(stride) * height + std::size_t(width) * height;
    default:
        throw std::logic_error("no layout");
    }
}

QImage convert(std::shared_ptr<core::video::render::IUploadFrame> const& frame)
{
    std::unique_ptr<IConverter> converter(core::video::render::getCpuImageConverter(frame->format(), nullptr));
    if (!converter) {
        ADD_FAILURE() << "no converter";
        return {};
    }
    converter->init();
    std::shared_ptr<IVideoSample> target = std::make_shared<ImageSample>();
    converter->run(frame, target);
    std::shared_ptr<IVideoSample> const converted = converter->checkUploaded();
    if (converted != target) {
        ADD_FAILURE() << "the converter did not hand back its target";
        return {};
    }
    return static_cast<ImageSample&>(*converted).image();
}

testing::AssertionResult matchesReference(QImage const& image, Reference const& expected, PixelFormat format, int width,
                                          int height, std::string* account = nullptr)
{
    if (image.size() != QSize(width, height) || image.format() != QImage::Format_ARGB32_Premultiplied) {
        return testing::AssertionFailure()
               << "image of " << image.width() << "x" << image.height() << ", format " << image.format();
    }
    test_support::PlaneView const actual{image.constBits(), int(image.bytesPerLine()), width * 4, height};
    test_support::PlaneView const reference = test_support::packedPlane(expected.bgra, width * 4, height);
    if (account) {
        *account = test_support::describe(test_support::compareBytes(actual, reference, exact));
    }
    return test_support::planesMatch(actual, reference, "BGRA", infoOf(format).tolerances);
}

struct ConversionCase
{
    PixelFormat format;
    int width;
    int height;
    int padding; // bytes added to the first plane's stride
};

std::ostream& operator<<(std::ostream& out, ConversionCase const& c)
{
    return out << infoOf(c.format).name << " " << c.width << "x" << c.height << " padding " << c.padding;
}

std::string caseName(testing::TestParamInfo<ConversionCase> const& info)
{
    return std::string(infoOf(info.param.format).name) + "_" + std::to_string(info.param.width) + "x" +
           std::to_string(info.param.height) + (info.param.padding ? "_padded" : "_tight");
}

std::vector<ConversionCase> allCases()
{
    std::vector<ConversionCase> cases;
    PixelFormat const formats[] = {PixelFormat::ARGB32, PixelFormat::BGRX, PixelFormat::UYVY, PixelFormat::VUY2,
                                   PixelFormat::I420,   PixelFormat::NV12, PixelFormat::UYVA};
    // 1 x 1 and 7 x 5 leave libyuv's vector code a remainder only; 34 x 17 pairs even columns with an odd row
    // count; 641 x 361 mixes whole vector blocks with odd tails both ways.
    QSize const sizes[] = {{1, 1}, {7, 5}, {34, 17}, {641, 361}};
    for (PixelFormat format : formats) {
        for (QSize size : sizes) {
            // VUY2 holds whole pixel pairs. (An odd width of NV12 needs a stride one byte longer than its luma
            // row, which the tight stride of the table is.)
            if (format == PixelFormat::VUY2 && size.width() % 2 != 0) {
                continue;
            }
            cases.push_back({format, size.width(), size.height(), 0});
            // An odd padding gives the 4:2:0 formats an odd luma stride, whose chroma rows are rounded up.
            cases.push_back({format, size.width(), size.height(), 13});
        }
    }
    return cases;
}

class CpuColorConversion : public testing::TestWithParam<ConversionCase>
{
};

} // namespace

TEST_P(CpuColorConversion, MatchesFfmpeg)
{
    ConversionCase const& c = GetParam();
    Reference const& expected = reference(c.format, c.width, c.height);
    int const stride = tightStride(c.format, c.width) + c.padding;
    QByteArray bytes = frameBytes(c.format, expected.input, c.width, c.height, stride);
    // Without the padding after the last row: the converter must not read beyond the last byte it shows.
    bytes.truncate(int(lastByteRead(c.format, stride, c.width, c.height)));
    auto const frame = std::make_shared<MemoryFrame>(c.format, c.width, c.height, stride, bytes);

    std::string account;
    EXPECT_TRUE(matchesReference(convert(frame), expected, c.format, c.width, c.height, &account));
    RecordProperty("difference", account);
}

INSTANTIATE_TEST_SUITE_P(ToArgb32, CpuColorConversion, testing::ValuesIn(allCases()), caseName);

// The frames the back-end's own factory makes: pixel buffers of every format, filled as a producer fills them.
// The 4:2:0 buffers report the average row of their planes as their stride and hold tightly packed planes.
TEST(CpuColorConversionOfPixelBuffers, MatchFfmpeg)
{
    core::video::render::CpuContext context;
    struct Case
    {
        PixelFormat format;
        int width;
        int height;
    };
    Case const cases[] = {{PixelFormat::ARGB32, 34, 17}, {PixelFormat::BGRX, 34, 17}, {PixelFormat::UYVY, 7, 5},
                          {PixelFormat::VUY2, 34, 17},   {PixelFormat::I420, 34, 17}, {PixelFormat::I420, 641, 361},
                          {PixelFormat::NV12, 34, 17},   {PixelFormat::UYVA, 7, 5},   {PixelFormat::UYVA, 641, 361}};
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(infoOf(c.format).name) + " " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        std::shared_ptr<core::media::RawFrameSample> const sample(
            context.factory()->createRawSample(QSize(c.width, c.height), c.format));
        core::media::RawFrameSample& buffer = *sample;
        bool const planar420 = c.format == PixelFormat::I420 || c.format == PixelFormat::NV12;
        int const stride = planar420 ? c.width : buffer.stride(-1);
        Reference const& expected = reference(c.format, c.width, c.height);
        QByteArray const bytes = frameBytes(c.format, expected.input, c.width, c.height, stride);
        ASSERT_LE(std::size_t(bytes.size()), buffer.bufferSize());
        std::memcpy(buffer.pixels(), bytes.constData(), std::size_t(bytes.size()));

        EXPECT_TRUE(matchesReference(convert(sample), expected, c.format, c.width, c.height));
    }
}
