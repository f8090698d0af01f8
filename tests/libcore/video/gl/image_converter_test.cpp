// The OpenGL image converter on llvmpipe under Xvfb: every format of its table against ffmpeg's own conversion of
// the same source, the two slots in flight, flips, the colour spaces of UYVY, the frames it must refuse, and the
// render task thread converting through it.

#include "libcore/media/texture_sample.h"
#include "libcore/video/gl/fence.h"
#include "libcore/video/gl/image_converter/image_converter.h"
#include "libcore/video/gl/render_engine.h"
#include "libcore/video/interfaces/render/i_upload_frame.h"
#include "libcore/video/render/task_manager.h"

#include "tests/libcore/video/gl/gl_transfer_environment.h"
#include "tests/libcore/video/render/task_test_engine.h"
#include "tests/support/ffmpeg_frames.h"
#include "tests/support/frame_compare.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Turns known source bytes into frames of each tabled pixel format, runs them through an
// ImageConverter into a texture, reads the texture back as R, G, B, A and compares it with
// ffmpeg's picture of the same source. BytesFrame carries the input, waitUploaded() polls for the
// output, and convert() joins these steps for one frame. The format cases share one cache of
// ffmpeg answers, which is filled in two batches before the first case runs. Later tests keep one
// converter to check its slots, flips and refusals, and the last two drive conversion through a
// TaskManager on another thread.
VZ_USE_TEST_MAIN(gl_application);

namespace image_converter_test {

using core::gl::ImageConverter;
using core::gl::Texture;
using core::media::PixelFormat;
using core::media::YUVColorSpace;
using gl_transfer_test::GlTest;

// A CPU frame over bytes the test made.
class BytesFrame : public core::video::render::IUploadFrame
{
public:
    // The bytes are taken over as given, with no check against size, format or stride, so that a
    // test can build a frame that is too short or has no pixels. The planar cases leave the stride
    // at 0; a packed frame with a known row length passes it in bytes, such as 64 for 16 pixels of
    // 4 bytes.
    BytesFrame(PixelFormat format, QSize size, QByteArray bytes, int stride = 0, bool flip = false, int colorSpace = 0)
        : m_format(format), m_size(size), m_bytes(std::move(bytes)), m_stride(stride), m_flip(flip),
          m_colorSpace(colorSpace)
    {}

    int width() const override { return m_size.width(); }
    int height() const override { return m_size.height(); }
    std::chrono::milliseconds startTime() const override { return std::chrono::milliseconds(0); }
    std::chrono::milliseconds endTime() const override { return std::chrono::milliseconds(0); }
    bool flipVertical() const override { return m_flip; }
    PixelFormat format() const override { return m_format; }
    // The tests hold the colour space as a plain integer and cast it here. It is separate from the
    // colour space the converter is chosen by: the format cases pass theirs to convert() alone,
    // and the frame then reports 0.
    YUVColorSpace yuvColorSpace() const override { return static_cast<YUVColorSpace>(m_colorSpace); }
    // The plane index is ignored, so one stride answers for all planes of a frame.
    int stride(int) const override { return m_stride; }
    // Points into the frame's own byte array, so it is valid for as long as the frame lives. That
    // is why run() is given a shared pointer to the frame and not a bare address.
    std::uint8_t const* data() const override { return reinterpret_cast<std::uint8_t const*>(m_bytes.constData()); }
    // The exact length of the bytes given, not a length worked out from the size and format; the
    // refusal test depends on this when it passes a buffer one byte too short.
    std::size_t bufferSize() const override { return std::size_t(m_bytes.size()); }

private:
    // The constant members allow copying but not assignment. A copy, such as the one convert()
    // makes, shares the pixel bytes through QByteArray and duplicates none of them.
    PixelFormat const m_format;
    QSize const m_size;
    QByteArray const m_bytes;
    int const m_stride;
    bool const m_flip;
    int const m_colorSpace;
};

std::shared_ptr<core::media::IVideoSample> textureSample()
{
    // The texture is made without a width or height. The conversion has to give it both, because
    // rgbaOf() later sizes its read-back by what the texture reports.
    return std::make_shared<core::media::TextureSample>(new Texture(GL_RGBA, 0, false), true);
}

Texture& textureOf(core::media::IVideoSample const& sample)
{
    // Both casts are unchecked, so the sample must come from textureSample(). The ImageSample that
    // the refusal test uses as an output must not be passed here.
    return *static_cast<Texture*>(static_cast<core::media::TextureSample const&>(sample).texture());
}

// The texture's pixels as R, G, B, A bytes, top row first.
QByteArray rgbaOf(core::media::IVideoSample const& sample)
{
    // The read-back needs an OpenGL context current on the calling thread that can see the
    // texture; GlTest::SetUp() makes the shared one current before each test.
    QImage const bgra = gl_transfer_test::readBack(textureOf(sample));
    QByteArray rgba;
    rgba.reserve(bgra.width() * bgra.height() * 4);
    for (int y = 0; y < bgra.height(); ++y) {
        auto const* const line = bgra.constScanLine(y);
        for (int x = 0; x < bgra.width(); ++x) {
            // Swaps the first and third byte of each pixel: bytes 10 20 30 40 in B, G, R, A order
            // are appended as 30 20 10 40. The comparisons with ffmpeg's "rgba" output rely on
            // this order.
            rgba.append(char(line[4 * x + 2]));
            rgba.append(char(line[4 * x + 1]));
            rgba.append(char(line[4 * x]));
            rgba.append(char(line[4 * x + 3]));
        }
    }
    return rgba;
}

// Polls until the oldest output is back; empty after ten seconds.
std::shared_ptr<core::media::IVideoSample> waitUploaded(ImageConverter& converter)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        // An output is handed out once, so the sample must be kept from this very call; asking
        // again would give the next one or nothing.
        if (auto sample = converter.checkUploaded())
            return sample;
        // Gives the processor away for a millisecond between polls, which matters with a software
        // renderer that draws on the same processor.
        QThread::msleep(1);
    }
    return {};
}

// One frame through a new converter of the format.
QByteArray convert(BytesFrame const& frame, int colorSpace = 0)
{
    // The converter is owned here and lives until the pixels have been copied out, since the
    // return value is built before the locals are destroyed.
    std::unique_ptr<ImageConverter> converter(
        core::gl::getImageConverter(frame.format(), static_cast<YUVColorSpace>(colorSpace)));
    converter->init();
    std::shared_ptr<core::media::IVideoSample> output = textureSample();
    converter->run(std::make_shared<BytesFrame>(frame), output);
    std::shared_ptr<core::media::IVideoSample> const done = waitUploaded(*converter);
    // A timeout gives an empty array, not a failure of its own. Callers therefore check the size
    // first; the format test reports it as "no output came back".
    return done ? rgbaOf(*done) : QByteArray();
}

// --- Frames made by ffmpeg, and its references ---

// Luma (and RGB) differs from pixel to pixel; chroma is constant over blocks of 8 x 4 pixels, aligned, so that
// every subsampling of the table (down to 4:1:0 and 4:1:1) keeps it exactly and the full-chroma source is what
// each subsampled frame means.
QByteArray yuv444Source(QSize size)
{
    int const w = size.width();
    int const h = size.height();
    // The seeds are fixed, so repeated calls for one size give the same bytes. The cache needs
    // that: its key contains the whole frame, and a source that changed between calls would never
    // be found again.
    QByteArray const luma = test_support::randomBytes(w * h, 11);
    // Two bytes for each block, U then V, with the block counts rounded up so that a partial block
    // at the right or bottom edge has its own pair. For 64 x 32 that is 8 x 8 blocks and 128
    // bytes.
    QByteArray const blocks = test_support::randomBytes(2 * ((w + 7) / 8) * ((h + 3) / 4), 12);
    QByteArray bytes = luma;
    // Appends the whole U plane and then the whole V plane after the luma, which makes 3 * w * h
    // bytes in yuv444p order.
    for (int plane = 0; plane < 2; ++plane) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Blocks are numbered row by row. In a frame 64 wide, pixel (17, 5) lies in block
                // 1 * 8 + 2 = 10, so its U is made from byte 20 and its V from byte 21. The
                // scaling below maps 0 to 48 and 255 to 208.
                int const block = (y / 4) * ((w + 7) / 8) + x / 8;
                // Chroma kept off the extremes, where the two conversions clip a little differently.
                auto const value = std::uint8_t(48 + std::uint8_t(blocks[2 * block + plane]) * 160 / 255);
                bytes.append(char(value));
            }
        }
    }
    return bytes;
}

// ffmpeg's answers in this run, by the frame and the conversion asked for. The format cases share many of them (the
// full-range BT.601 picture of the source is the reference of twelve formats, the UYVY frame serves four) and each
// ffmpeg start costs more than a tenth of a processor-second, so no conversion runs twice.
QHash<QByteArray, QByteArray>& ffmpegAnswers()
{
    // Lives for the whole process and has no lock, so it must be used from the test's thread
    // alone, as it is here.
    static QHash<QByteArray, QByteArray> answers;
    return answers;
}

QByteArray answerKey(test_support::FfmpegJob const& job)
{
    test_support::FfmpegConversion const& c = job.conversion;
    // The readable part names the size, both pixel formats and the options; the raw frame follows
    // after a zero byte. The separator keeps the end of the options apart from the start of the
    // frame, and holding the whole frame means that two sources cannot share an answer by a hash
    // collision.
    return QStringLiteral("%1x%2 %3 %4 %5")
               .arg(c.size.width())
               .arg(c.size.height())
               .arg(c.inputPixelFormat, c.outputPixelFormat, c.outputOptions.join(QLatin1Char(' ')))
               .toUtf8() +
           '\0' + job.frame;
}

// Single jobs and batched ones are both built here, so equal arguments give equal keys whichever
// way the answer was obtained.
test_support::FfmpegJob ffmpegJob(QByteArray const& bytes, QSize size, char const* from, char const* to,
                                  QStringList const& options = {})
{
    return {bytes, {size, QString::fromLatin1(from), QString::fromLatin1(to), options}};
}

QByteArray ffmpeg(QByteArray const& bytes, QSize size, char const* from, char const* to, QStringList options = {})
{
    // Looks in the cache first and starts ffmpeg on a miss. If that conversion throws, nothing has
    // been inserted, so a later request for the same job tries again instead of finding an empty
    // answer.
    test_support::FfmpegJob const job = ffmpegJob(bytes, size, from, to, options);
    QByteArray const key = answerKey(job);
    auto const found = ffmpegAnswers().constFind(key);
    if (found != ffmpegAnswers().constEnd())
        return found.value();
    QByteArray const answer = test_support::convertWithFfmpeg(job.frame, job.conversion);
    ffmpegAnswers().insert(key, answer);
    return answer;
}

// Answers the jobs not answered yet in one ffmpeg start.
void answerAll(std::vector<test_support::FfmpegJob> const& jobs)
{
    std::vector<test_support::FfmpegJob> asked;
    // The cache is filled after the batch has run, so it can't show a job that appears twice in
    // the same list. This set does, and keeps the second one from being converted again.
    QSet<QByteArray> keys;
    for (auto const& job : jobs) {
        QByteArray const key = answerKey(job);
        if (!ffmpegAnswers().contains(key) && !keys.contains(key)) {
            keys.insert(key);
            asked.push_back(job);
        }
    }
    std::vector<QByteArray> const answers = test_support::convertAllWithFfmpeg(asked);
    // Answers are matched to jobs by position, so convertAllWithFfmpeg() has to return one for
    // each job in the order asked.
    for (std::size_t i = 0; i < asked.size(); ++i)
        ffmpegAnswers().insert(answerKey(asked[i]), answers[i]);
}

QByteArray fromYuv444(QSize size, char const* to)
{
    // Nearest-neighbour scaling takes one chroma sample and averages nothing, so with constant
    // blocks the subsampled value is exactly the source's. The options must stay equal to the
    // "neighbour" list in answerFormatCases(); a different spelling changes the key and costs an
    // ffmpeg start for each format.
    return ffmpeg(yuv444Source(size), size, "yuv444p", to, {"-sws_flags", "neighbor"});
}

// Reads the source as full-range BT.601. It is the reference for the YUV cases apart from
// UYVYBT709 and UYVA, which use the list below.
QStringList const fullRange601{"-vf", "scale=in_range=full:in_color_matrix=bt601", "-sws_flags",
                               "accurate_rnd+full_chroma_int"};
QStringList const limited709{"-vf", "scale=in_range=limited:in_color_matrix=bt709", "-sws_flags",
                             "accurate_rnd+full_chroma_int"};

QByteArray yuvReference(QSize size, QStringList const& matrix)
{
    // The reference comes from the 4:4:4 source and not from the subsampled frame. That is valid
    // because subsampling loses nothing of this source, and it lets formats with different layouts
    // share one cached picture.
    return ffmpeg(yuv444Source(size), size, "yuv444p", "rgba", matrix);
}

QByteArray rgbaSource(QSize size)
{
    // Alpha is random too, so formats that carry it are tested on values other than 255.
    return test_support::randomBytes(size.width() * size.height() * 4, 21);
}

// Plane p of a planar ffmpeg frame whose planes have the given sizes, one after the other.
QByteArray planeOf(QByteArray const& frame, std::vector<int> const& planeBytes, int plane)
{
    int offset = 0;
    for (int i = 0; i < plane; ++i)
        offset += planeBytes[std::size_t(i)];
    return frame.mid(offset, planeBytes[std::size_t(plane)]);
}

std::uint16_t word16(QByteArray const& bytes, int index)
{
    // The index counts 16-bit words, not bytes, and the low byte comes first: bytes 34 12 (hex)
    // give 0x1234. Each byte is cast to unsigned before it is combined, since a plain char may be
    // signed and a low byte of 0x80 or more would otherwise set all the bits above it.
    return std::uint16_t(std::uint8_t(bytes[2 * index]) | (std::uint8_t(bytes[2 * index + 1]) << 8));
}

// What one format case needs: the packed or planar input, its row length in bytes, and the picture
// the converter should produce from it. A stride of 0 means that the case states no row length.
struct Made
{
    QByteArray frame;
    int stride = 0;
    QByteArray reference; // R, G, B, A per pixel
};

struct FormatCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    char const* name;
    PixelFormat format;
    // Selects the converter, not the frame's own setting, which stays 0 in these cases.
    int colorSpace;
    // Run inside the test body, so building or listing the table starts no ffmpeg.
    std::function<Made(QSize)> make;
    // The largest difference allowed on a channel. 0 is used where bytes are only reordered or
    // copied, and 2 where colours are computed or narrow components are widened.
    int tolerance;
};

Made rgbCase(QSize size, char const* ffmpegFormat, int bytesPerPixel)
{
    // The reference is converted back from the packed frame, not taken from the original source.
    // For RGB565 the bits lost in packing are then missing on both sides, and the test measures
    // the converter's unpacking alone.
    QByteArray const frame = ffmpeg(rgbaSource(size), size, "rgba", ffmpegFormat);
    return {frame, size.width() * bytesPerPixel, ffmpeg(frame, size, ffmpegFormat, "rgba")};
}

Made yuvCase(QSize size, char const* ffmpegFormat)
{
    // Suits layouts that ffmpeg writes just as the converter expects them. Formats with another
    // plane order or packing build their frame by hand in formatCases().
    return {fromYuv444(size, ffmpegFormat), 0, yuvReference(size, fullRange601)};
}

std::vector<FormatCase> formatCases()
{
    std::vector<FormatCase> cases;
    cases.push_back({"ARGB32", PixelFormat::ARGB32, 0, [](QSize s) { return rgbCase(s, "bgra", 4); }, 0});
    // Uses the same bytes and reference as plain ARGB32, with a tolerance of 0, so the colours
    // must come through without being multiplied or divided by alpha.
    cases.push_back({"ARGB32Premultiplied", PixelFormat::ARGB32_Premultiplied, 0,
                     [](QSize s) { return rgbCase(s, "bgra", 4); }, 0});
    cases.push_back({"RGB24", PixelFormat::RGB24, 0, [](QSize s) { return rgbCase(s, "bgr24", 3); }, 0});
    cases.push_back({"RGB32", PixelFormat::RGB32, 0, [](QSize s) { return rgbCase(s, "bgr0", 4); }, 0});
    cases.push_back({"RGB555", PixelFormat::RGB555, 0, [](QSize s) { return rgbCase(s, "bgr555le", 2); }, 2});
    cases.push_back({"RGB565", PixelFormat::RGB565, 0, [](QSize s) { return rgbCase(s, "bgr565le", 2); }, 2});
    cases.push_back({"ABGR32", PixelFormat::ABGR32, 0,
                     [](QSize s) {
                         // The fourth byte of "rgb0" is padding. The loop sets the reference's
                         // alpha to 255, so the test demands an opaque picture whatever ffmpeg put
                         // there.
                         Made made = rgbCase(s, "rgb0", 4);
                         for (int i = 3; i < made.reference.size(); i += 4)
                             made.reference[i] = char(255);
                         return made;
                     },
                     0});
    cases.push_back({"BGRX", PixelFormat::BGRX, 0, [](QSize s) { return rgbCase(s, "bgr0", 4); }, 0});
    cases.push_back({"YUY2", PixelFormat::YUY2, 0, [](QSize s) { return yuvCase(s, "yuyv422"); }, 2});
    cases.push_back({"YVYU", PixelFormat::YVYU, 0, [](QSize s) { return yuvCase(s, "yvyu422"); }, 2});
    cases.push_back({"UYVYDefaultColourSpace", PixelFormat::UYVY, 0, [](QSize s) { return yuvCase(s, "uyvy422"); }, 2});
    // A camera's UYVY as the capture layer names it.
    cases.push_back({"VUY2", PixelFormat::VUY2, 0, [](QSize s) { return yuvCase(s, "uyvy422"); }, 2});
    cases.push_back({"UYVYFullRange", PixelFormat::UYVY, 1, [](QSize s) { return yuvCase(s, "uyvy422"); }, 2});
    // The frame bytes are those of the other UYVY cases; only their meaning changes. The reference
    // reads them as limited-range BT.709, so a converter that ignored the colour space would miss
    // it by far more than 2.
    cases.push_back({"UYVYBT709", PixelFormat::UYVY, 2,
                     [](QSize s) {
                         return Made{fromYuv444(s, "uyvy422"), 0, yuvReference(s, limited709)};
                     },
                     2});
    cases.push_back({"I420", PixelFormat::I420, 0, [](QSize s) { return yuvCase(s, "yuv420p"); }, 2});
    cases.push_back({"YV12", PixelFormat::YV12, 0,
                     [](QSize s) {
                         // The I420 planes with U and V exchanged.
                         int const luma = s.width() * s.height();
                         // At 64 x 32 the luma takes 2048 bytes and each chroma plane 512, so U
                         // starts at 2048 and V at 2560. The frame below takes V first.
                         int const chroma = luma / 4;
                         QByteArray const i420 = fromYuv444(s, "yuv420p");
                         QByteArray const frame =
                             i420.left(luma) + i420.mid(luma + chroma, chroma) + i420.mid(luma, chroma);
                         return Made{frame, 0, yuvReference(s, fullRange601)};
                     },
                     2});
    cases.push_back({"YV16", PixelFormat::YV16, 0, [](QSize s) { return yuvCase(s, "yuv422p"); }, 2});
    cases.push_back({"YVU9", PixelFormat::YVU9, 0,
                     [](QSize s) {
                         int const luma = s.width() * s.height();
                         // One chroma sample covers 4 x 4 pixels: 2048 luma bytes give 128 for
                         // each chroma plane, with U at 2048 and V at 2176 before the exchange.
                         int const chroma = luma / 16;
                         QByteArray const yuv410 = fromYuv444(s, "yuv410p");
                         QByteArray const frame =
                             yuv410.left(luma) + yuv410.mid(luma + chroma, chroma) + yuv410.mid(luma, chroma);
                         return Made{frame, 0, yuvReference(s, fullRange601)};
                     },
                     2});
    cases.push_back({"NV12", PixelFormat::NV12, 0, [](QSize s) { return yuvCase(s, "nv12"); }, 2});
    cases.push_back({"AYUV", PixelFormat::AYUV, 0,
                     [](QSize s) {
                         // V, U, Y, A bytes per pixel, from the planes of the source with an alpha plane added.
                         int const n = s.width() * s.height();
                         // Seed 31 must match the one in answerFormatCases(), otherwise the two
                         // alpha jobs prepared there have other keys and are converted a second
                         // time.
                         QByteArray const alpha = test_support::randomBytes(n, 31);
                         QByteArray const yuva = yuv444Source(s) + alpha;
                         QByteArray const planes = ffmpeg(yuva, s, "yuva444p", "yuva444p");
                         QByteArray frame;
                         for (int i = 0; i < n; ++i) {
                             // The planes follow one another as Y, U, V, A with n bytes each. With
                             // n = 2048, the first pixel is gathered from bytes 4096, 2048, 0 and
                             // 6144.
                             frame.append(planes[2 * n + i]);
                             frame.append(planes[n + i]);
                             frame.append(planes[i]);
                             frame.append(planes[3 * n + i]);
                         }
                         return Made{frame, 4 * s.width(), ffmpeg(yuva, s, "yuva444p", "rgba", fullRange601)};
                     },
                     2});
    cases.push_back({"UYVA", PixelFormat::UYVA, 0,
                     [](QSize s) {
                         int const n = s.width() * s.height();
                         QByteArray const alpha = test_support::randomBytes(n, 32);
                         // The alpha plane follows the packed pixels, one byte a pixel from offset
                         // 2 * n, and is not seen by ffmpeg. The loop below puts the same bytes
                         // into the reference, so alpha has to arrive beside the right pixel.
                         Made made{fromYuv444(s, "uyvy422") + alpha, 0, yuvReference(s, limited709)};
                         for (int i = 0; i < n; ++i)
                             made.reference[4 * i + 3] = alpha[i];
                         return made;
                     },
                     2});
    // 10 bits a component: the words of V410 packed from ffmpeg's 4:4:4 10-bit planes.
    cases.push_back({"V410", PixelFormat::V410, 0,
                     [](QSize s) {
                         int const n = s.width() * s.height();
                         QByteArray const planes = fromYuv444(s, "yuv444p10le");
                         QByteArray frame;
                         for (int i = 0; i < n; ++i) {
                             // U fills bits 2 to 11, Y bits 12 to 21 and V bits 22 to 31, with the
                             // lowest two bits zero. With all three at 512 the word is 0x80200800,
                             // which the loop below writes low byte first as 00 08 20 80.
                             std::uint32_t const word = std::uint32_t(word16(planes, n + i)) << 2 |
                                                        std::uint32_t(word16(planes, i)) << 12 |
                                                        std::uint32_t(word16(planes, 2 * n + i)) << 22;
                             for (int b = 0; b < 4; ++b)
                                 frame.append(char((word >> (8 * b)) & 0xff));
                         }
                         // The reference starts from the 10-bit planes that were packed, so both
                         // sides begin with the same component values and not with the 8-bit
                         // source.
                         return Made{frame, 4 * s.width(), ffmpeg(planes, s, "yuv444p10le", "rgba", fullRange601)};
                     },
                     2});
    // 16 bits a component: U Y V Y words packed from ffmpeg's 4:2:2 16-bit planes.
    cases.push_back({"V216", PixelFormat::V216, 0,
                     [](QSize s) {
                         int const n = s.width() * s.height();
                         QByteArray const planes = fromYuv444(s, "yuv422p16le");
                         QByteArray frame;
                         auto put = [&frame](std::uint16_t value) {
                             frame.append(char(value & 0xff));
                             frame.append(char(value >> 8));
                         };
                         // Steps through pixel pairs. Counted in words, Y starts at 0, U at n and
                         // V at n + n / 2; for n = 2048 the pair at i = 2 takes words 2049, 2,
                         // 3073 and 3. Indexing across rows like this needs an even width, so that
                         // no pair straddles two rows.
                         for (int i = 0; i < n; i += 2) {
                             put(word16(planes, n + i / 2));
                             put(word16(planes, i));
                             put(word16(planes, n + n / 2 + i / 2));
                             put(word16(planes, i + 1));
                         }
                         return Made{frame, 4 * s.width(), yuvReference(s, fullRange601)};
                     },
                     2});
    // Y41P: packs of 8 pixels, U0 Y0 V0 Y1 U4 Y2 V4 Y3 Y4 Y5 Y6 Y7, from ffmpeg's 4:1:1 planes.
    cases.push_back({"Y41P", PixelFormat::Y41P, 0,
                     [](QSize s) {
                         int const w = s.width();
                         int const n = w * s.height();
                         QByteArray const planes = fromYuv444(s, "yuv411p");
                         QByteArray frame;
                         for (int y = 0; y < s.height(); ++y) {
                             for (int x = 0; x < w; x += 8) {
                                 auto luma = [&](int dx) { return planes[y * w + x + dx]; };
                                 // Dividing the running pixel index by 4 gives the right chroma
                                 // sample only when the width is a multiple of 4. For w = 64, row
                                 // 1, x = 8 and dx = 4, it is (64 + 12) / 4 = 19: sample 3 of a
                                 // row of 16.
                                 auto u = [&](int dx) { return planes[n + (y * w + x + dx) / 4]; };
                                 auto v = [&](int dx) { return planes[n + n / 4 + (y * w + x + dx) / 4]; };
                                 char const pack[12] = {u(0), luma(0), v(0),    luma(1), u(4),    luma(2),
                                                        v(4), luma(3), luma(4), luma(5), luma(6), luma(7)};
                                 frame.append(pack, 12);
                             }
                         }
                         // Each 8 pixels take 12 bytes, so a row of 64 has a stride of 96. The
                         // width must be a multiple of 8, or the last pack would read beyond its
                         // row.
                         return Made{frame, w / 8 * 12, yuvReference(s, fullRange601)};
                     },
                     2});
    return cases;
}

// The width divides by 8 for the Y41P packs and the height by 4 for the 4:1:0 chroma, so the
// hand-made layouts need no padding. The batch and the cases must use this same size, because it
// is part of the cache key.
QSize const kFormatFrame(64, 32);

// What the format cases ask ffmpeg for, answered beforehand in two ffmpeg starts instead of one a conversion: first
// the frames and references made from the sources, then the references made from those frames. A conversion left
// out of these lists is still answered, by an ffmpeg start of its own when a case asks for it.
void answerFormatCases(QSize size)
{
    int const n = size.width() * size.height();
    QByteArray const yuv = yuv444Source(size);
    QByteArray const rgba = rgbaSource(size);
    QByteArray const yuva = yuv + test_support::randomBytes(n, 31);
    char const* const rgbFormats[] = {"bgra", "bgr24", "bgr0", "bgr555le", "bgr565le", "rgb0"};
    char const* const yuvFormats[] = {"yuyv422", "yvyu422", "uyvy422",     "yuv420p",     "yuv422p",
                                      "yuv410p", "nv12",    "yuv444p10le", "yuv422p16le", "yuv411p"};
    QStringList const neighbour{"-sws_flags", "neighbor"};

    // The first batch depends on nothing but the generated sources. Its options and seeds repeat
    // those used by the case builders, which is what makes their later requests hits.
    std::vector<test_support::FfmpegJob> fromSources;
    for (char const* format : rgbFormats)
        fromSources.push_back(ffmpegJob(rgba, size, "rgba", format));
    for (char const* format : yuvFormats)
        fromSources.push_back(ffmpegJob(yuv, size, "yuv444p", format, neighbour));
    fromSources.push_back(ffmpegJob(yuv, size, "yuv444p", "rgba", fullRange601));
    fromSources.push_back(ffmpegJob(yuv, size, "yuv444p", "rgba", limited709));
    fromSources.push_back(ffmpegJob(yuva, size, "yuva444p", "yuva444p"));
    fromSources.push_back(ffmpegJob(yuva, size, "yuva444p", "rgba", fullRange601));
    // Must come before the second list is built: that list fetches its frames through ffmpeg() and
    // fromYuv444(), which would start a process for each frame not yet cached.
    answerAll(fromSources);

    std::vector<test_support::FfmpegJob> fromFrames;
    for (char const* format : rgbFormats)
        fromFrames.push_back(ffmpegJob(ffmpeg(rgba, size, "rgba", format), size, format, "rgba"));
    fromFrames.push_back(ffmpegJob(fromYuv444(size, "yuv444p10le"), size, "yuv444p10le", "rgba", fullRange601));
    answerAll(fromFrames);
}

class ImageConverterFormatTest : public GlTest, public ::testing::WithParamInterface<FormatCase>
{
public:
    static void SetUpTestSuite()
    {
        // This static function hides the one in GlTest, so the base version has to be called by
        // hand. Without it there would be no shared context and SetUp() would fail for each case.
        // The base's teardown is inherited unchanged.
        GlTest::SetUpTestSuite();
        try {
            answerFormatCases(kFormatFrame);
        } catch (std::exception const&) {
            // Each case then asks ffmpeg itself, and reports what went wrong.
        }
    }
};

TEST_P(ImageConverterFormatTest, MatchesFfmpegsConversionOfTheSameSource)
{
    FormatCase const& c = GetParam();
    QSize const size = kFormatFrame;
    Made const made = c.make(size);
    // Checked before anything is compared, so a failed or truncated ffmpeg answer is not mistaken
    // for a converter fault.
    ASSERT_EQ(made.reference.size(), size.width() * size.height() * 4);
    QByteArray const converted = convert(BytesFrame(c.format, size, made.frame, made.stride), c.colorSpace);
    ASSERT_EQ(converted.size(), made.reference.size()) << "no output came back";
    // Describes the bytes as one packed plane: 256 bytes a row and 32 rows for this frame.
    auto const view = [&](QByteArray const& bytes) {
        return test_support::packedPlane(bytes, size.width() * 4, size.height());
    };
    EXPECT_TRUE(test_support::planesMatch(view(converted), view(made.reference), "RGBA",
                                          {c.tolerance, c.tolerance, c.tolerance, c.tolerance}));
    // Printed for passing cases as well, so that a difference creeping towards the tolerance can
    // be noticed in the log.
    std::cout << c.name << ": "
              << test_support::describe(test_support::compareBytes(view(converted), view(made.reference), {255}))
              << "\n";
    EXPECT_EQ(takeErrors(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryTableFormat, ImageConverterFormatTest, ::testing::ValuesIn(formatCases()),
                         [](::testing::TestParamInfo<FormatCase> const& info) { return info.param.name; });

// --- The table's geometry, without drawing ---

TEST(ImageConverterTable, InputGeometryFollowsTheFrameSize)
{
    // One input texture of a frame: its index, its expected size in texels, and where its bytes
    // start in the frame. A texel need not be a pixel. A UYVY texel holds two pixels, so a width
    // of 5 gives 2; a 12-byte Y41P pack is three texels, so 10 pixels round up to two packs and 6
    // texels. For YVU9 at 8 x 8, U starts after 64 luma bytes and the 4 bytes of V, at 68.
    struct Case
    {
        PixelFormat format;
        QSize frame;
        int input;
        QSize size;
        unsigned long offset;
    };
    Case const cases[] = {
        {PixelFormat::UYVY, {5, 3}, 0, {2, 3}, 0}, // odd widths lose the unpaired column
        {PixelFormat::YUY2, {5, 3}, 0, {2, 3}, 0},
        {PixelFormat::YVYU, {7, 2}, 0, {3, 2}, 0},
        {PixelFormat::Y41P, {10, 2}, 0, {6, 2}, 0}, // two packs of 8
        {PixelFormat::Y41P, {8, 2}, 0, {3, 2}, 0},
        {PixelFormat::NV12, {8, 5}, 1, {4, 2}, 40}, // odd height: floor(h / 2) chroma rows
        {PixelFormat::I420, {8, 4}, 1, {4, 2}, 32},
        {PixelFormat::I420, {8, 4}, 2, {4, 2}, 40},
        {PixelFormat::YV12, {8, 4}, 1, {4, 2}, 40}, // V first: U after it
        {PixelFormat::YV12, {8, 4}, 2, {4, 2}, 32},
        {PixelFormat::YV16, {8, 4}, 2, {4, 4}, 48},
        {PixelFormat::YVU9, {8, 8}, 1, {2, 2}, 68},
        {PixelFormat::UYVA, {8, 4}, 1, {8, 4}, 64},
        {PixelFormat::RGB565, {3, 3}, 0, {3, 3}, 0},
    };
    for (Case const& c : cases) {
        // Works on the format description alone, with no converter and no context, which is why
        // this is a plain TEST without the GlTest fixture.
        auto const format = core::gl::getImageConverterFormat(c.format, YUVColorSpace::Default);
        SCOPED_TRACE(core::media::formatToString(c.format).toStdString() + " input " + std::to_string(c.input));
        EXPECT_EQ(format.inputTextureSize(c.frame, c.input), c.size);
        EXPECT_EQ(format.inputTextureByteOffset(c.frame, c.input), c.offset);
    }
}

TEST(ImageConverterTable, ProgramsByFormatAndColourSpace)
{
    // Expected shader, by its base name, and number of input textures for a format and colour
    // space. Formats with an empty name still count one input.
    struct Case
    {
        PixelFormat format;
        int colorSpace;
        char const* program; // empty: no program files
        int inputs;
    };
    Case const cases[] = {
        {PixelFormat::UYVY, 1, "uyvy_to_argb32", 1},
        {PixelFormat::UYVY, 2, "uyvy_to_argb32_bt709", 1},
        {PixelFormat::UYVY, 0, "uyvy_to_argb32", 1},
        {PixelFormat::RGB32, 0, "rgb24_to_argb32", 1},
        {PixelFormat::I420, 0, "i420_to_argb32", 3},
        {PixelFormat::YVU9, 0, "i420_to_argb32", 3},
        {PixelFormat::NV12, 0, "nv12_to_argb32", 2},
        {PixelFormat::UYVA, 0, "uyva_to_argb32", 2},
        {PixelFormat::MJPG, 0, "", 1},
        {PixelFormat::VUY2, 0, "uyvy_to_argb32", 1},
        {PixelFormat::VUY2, 2, "uyvy_to_argb32_bt709", 1},
        {PixelFormat::IYUV, 0, "", 1},
        {PixelFormat::ARGB, 0, "", 1},
        {PixelFormat::RawData, 0, "", 1},
    };
    for (Case const& c : cases) {
        auto const format = core::gl::getImageConverterFormat(c.format, static_cast<YUVColorSpace>(c.colorSpace));
        SCOPED_TRACE(core::media::formatToString(c.format).toStdString());
        QString const expected =
            *c.program ? QStringLiteral(":/shaders/image_converter/%1.fsh").arg(c.program) : QString();
        EXPECT_EQ(format.fragmentShaderSourceFile(), expected);
        // Holds in both directions: a format has a vertex shader file exactly when it has a
        // fragment shader file.
        EXPECT_EQ(format.vertexShaderSourceFile().isEmpty(), !*c.program);
        EXPECT_EQ(format.inputTextureCount(), c.inputs);
        EXPECT_EQ(format.getFormat(), c.format);
    }
    // The premultiplied frames share the converter of plain ARGB32, which serves both.
    auto const premultiplied = core::gl::getImageConverterFormat(PixelFormat::ARGB32_Premultiplied, {});
    EXPECT_EQ(premultiplied.getFormat(), PixelFormat::ARGB32);
    EXPECT_TRUE(premultiplied.supportsFormat(PixelFormat::ARGB32_Premultiplied));
    EXPECT_TRUE(premultiplied.supportsFormat(PixelFormat::ARGB32));
    EXPECT_FALSE(premultiplied.supportsFormat(PixelFormat::RGB32));
}

// --- The slots, flips and colour spaces on the GPU ---

class ImageConverterTest : public GlTest
{
};

QByteArray bgraBytes(QSize size, std::uint32_t seed)
{
    return test_support::randomBytes(size.width() * size.height() * 4, seed);
}

TEST_F(ImageConverterTest, TwoFramesInFlightAndTheThirdDropped)
{
    // The stride passed below, 64, is this width times 4 bytes.
    QSize const size(16, 8);
    ImageConverter converter(core::gl::getImageConverterFormat(PixelFormat::ARGB32, {}));
    converter.init();
    // The state after init() is the baseline: ready, room for uploads, nothing pending, and a poll
    // that returns null at once instead of waiting.
    ASSERT_TRUE(converter.isPrepared());
    EXPECT_TRUE(converter.canUploadMore());
    EXPECT_FALSE(converter.hasPendingUploads());
    EXPECT_EQ(converter.checkUploaded(), nullptr);

    std::vector<std::shared_ptr<core::media::IVideoSample>> outputs{textureSample(), textureSample(), textureSample()};
    std::vector<QByteArray> frames;
    // No poll happens between the runs, so the first two keep both slots and the third finds none
    // free. The seeds differ, so a swapped or repeated output would show in the pixels too.
    for (int i = 0; i < 3; ++i) {
        frames.push_back(bgraBytes(size, 100 + unsigned(i)));
        converter.run(std::make_shared<BytesFrame>(PixelFormat::ARGB32, size, frames.back(), 64), outputs[i]);
    }
    EXPECT_TRUE(converter.hasPendingUploads());
    EXPECT_FALSE(converter.canUploadMore());
    // Drawing leaves a fence on the output texture, as the thread test below also expects; its
    // absence shows that the dropped run did not touch this one.
    EXPECT_EQ(textureOf(*outputs[2]).getFence(), nullptr) << "the third frame was drawn";

    // Back in the order of the runs, each once; then both slots are free again.
    for (int i = 0; i < 2; ++i) {
        std::shared_ptr<core::media::IVideoSample> const done = waitUploaded(converter);
        ASSERT_EQ(done, outputs[i]);
        QByteArray const rgba = rgbaOf(*done);
        QByteArray expected = ffmpeg(frames[i], size, "bgra", "rgba");
        EXPECT_EQ(rgba, expected) << "output " << i;
    }
    // The dropped frame was not queued for later, so once the two are collected there is nothing
    // left to return.
    EXPECT_EQ(converter.checkUploaded(), nullptr);
    EXPECT_FALSE(converter.hasPendingUploads());
    EXPECT_TRUE(converter.canUploadMore());

    // The slot ring goes on: the dropped output can be run now.
    converter.run(std::make_shared<BytesFrame>(PixelFormat::ARGB32, size, frames[2], 64), outputs[2]);
    // Goes through a slot that has been used before, and checks that the output passed over
    // earlier is still fit to be drawn into.
    ASSERT_EQ(waitUploaded(converter), outputs[2]);
    EXPECT_EQ(rgbaOf(*outputs[2]), ffmpeg(frames[2], size, "bgra", "rgba"));
    EXPECT_EQ(takeErrors(), 0u);
}

QByteArray flippedRows(QByteArray const& rgba, QSize size)
{
    QByteArray flipped;
    // Copies whole rows from the last to the first and leaves the pixels within a row in place.
    // For 16 x 6 the copy starts at byte 5 * 64 = 320.
    int const row = size.width() * 4;
    for (int y = size.height() - 1; y >= 0; --y)
        flipped.append(rgba.mid(y * row, row));
    return flipped;
}

TEST_F(ImageConverterTest, FlippedFramesComeOutUpsideDownAndTheNextUnflippedOneIsUpright)
{
    // NV12 reads two textures at the flipped coordinates; V216 fetches its texels by row instead.
    for (PixelFormat const format : {PixelFormat::NV12, PixelFormat::V216}) {
        SCOPED_TRACE(core::media::formatToString(format).toStdString());
        QSize const size(16, 6);
        // 384 bytes, exactly a V216 frame of 16 x 6 at 4 bytes a pixel. NV12 uses the first 144 of
        // them.
        QByteArray const bytes = test_support::randomBytes(size.width() * size.height() * 4, 7);
        int const stride = format == PixelFormat::V216 ? 64 : 0;
        ImageConverter converter(core::gl::getImageConverterFormat(format, {}));
        converter.init();
        std::vector<QByteArray> results;
        // The same converter runs all three frames, so the last one shows whether a flip stays
        // behind in its state.
        for (bool const flip : {false, true, false}) {
            std::shared_ptr<core::media::IVideoSample> output = textureSample();
            converter.run(std::make_shared<BytesFrame>(format, size, bytes, stride, flip), output);
            std::shared_ptr<core::media::IVideoSample> const done = waitUploaded(converter);
            ASSERT_NE(done, nullptr);
            results.push_back(rgbaOf(*done));
        }
        EXPECT_EQ(results[1], flippedRows(results[0], size));
        EXPECT_EQ(results[2], results[0]);
        // Guards the two checks above: if the picture were the same upside down, or blank, they
        // would pass without proving anything.
        EXPECT_NE(results[1], results[0]);
    }
}

TEST_F(ImageConverterTest, UyvyColourSpaces)
{
    // The chroma bytes are 128, which is neutral, so R, G and B must all equal the converted luma.
    // For limited range, y = 126 gives (126 - 16) * 255 / 219 = 128.
    struct Case
    {
        int colorSpace;
        std::uint8_t y;
        int expected; // on all three channels
    };
    // BT.709 folds the limited range in: 16 is black and 235 white; full range gives y itself.
    Case const cases[] = {{2, 16, 0}, {2, 235, 255}, {2, 126, 128}, {1, 16, 16}, {1, 235, 235}, {0, 100, 100}};
    for (Case const& c : cases) {
        SCOPED_TRACE("colour space " + std::to_string(c.colorSpace) + ", y " + std::to_string(c.y));
        QSize const size(4, 2);
        QByteArray bytes;
        // Four groups of U Y V Y make the 8 pixels of a 4 x 2 frame: 16 bytes, or a stride of 8.
        for (int i = 0; i < 4; ++i)
            for (char const byte : {char(128), char(c.y), char(128), char(c.y)})
                bytes.append(byte);
        QByteArray const rgba =
            convert(BytesFrame(PixelFormat::UYVY, size, bytes, 8, false, c.colorSpace), c.colorSpace);
        ASSERT_EQ(rgba.size(), 32);
        // Every fourth byte is alpha and must be opaque; the others may differ from the expected
        // value by 1 for rounding.
        for (int i = 0; i < rgba.size(); ++i)
            EXPECT_NEAR(std::uint8_t(rgba[i]), i % 4 == 3 ? 255 : c.expected, 1) << "byte " << i;
    }
}

// --- What the converter refuses ---

TEST_F(ImageConverterTest, FramesItCannotReadAndOutputsItCannotDrawAreRefusedWithoutTakingASlot)
{
    // A whole NV12 frame of this size takes 32 luma and 16 chroma bytes, 48 in all, so the first
    // case has 47. In the third case a width of 1 halves to 0 chroma columns, although the buffer
    // is long enough.
    QSize const size(8, 4);
    ImageConverter converter(core::gl::getImageConverterFormat(PixelFormat::NV12, {}));
    converter.init();
    struct Case
    {
        char const* what;
        QByteArray bytes;
        QSize size;
        bool textureOutput;
    };
    Case const cases[] = {
        {"a buffer one byte short of the chroma plane", QByteArray(8 * 4 * 3 / 2 - 1, char(0x80)), size, true},
        {"an empty frame", QByteArray(), QSize(0, 0), true},
        {"a frame too narrow for its chroma", QByteArray(16, char(0x80)), QSize(1, 4), true},
        {"an image sample as output", QByteArray(8 * 4 * 3 / 2, char(0x80)), size, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the kind of output is wrong in the last case; its frame is the valid one, so the
        // refusal has to come from the sample.
        std::shared_ptr<core::media::IVideoSample> output =
            c.textureOutput ? textureSample() : std::make_shared<core::media::ImageSample>();
        std::vector<test_support::LogRecord> const records = test_support::recordsLoggedBy(
            [&] { converter.run(std::make_shared<BytesFrame>(PixelFormat::NV12, c.size, c.bytes), output); });
        // Each refusal must leave exactly one log record, so a frame is neither dropped in silence
        // nor reported twice. The slot checks after it run within the loop, so that a slot lost to
        // one case is blamed on that case.
        EXPECT_EQ(records.size(), 1u);
        EXPECT_FALSE(converter.hasPendingUploads());
        EXPECT_TRUE(converter.canUploadMore());
    }
    // A whole frame after them is converted in the first slot.
    std::shared_ptr<core::media::IVideoSample> output = textureSample();
    // 48 bytes of 128 are mid grey with neutral chroma, so the picture should be 128 on the three
    // colour channels.
    converter.run(std::make_shared<BytesFrame>(PixelFormat::NV12, size, QByteArray(48, char(0x80))), output);
    ASSERT_EQ(waitUploaded(converter), output);
    QByteArray const rgba = rgbaOf(*output);
    for (int i = 0; i < rgba.size(); ++i)
        EXPECT_NEAR(std::uint8_t(rgba[i]), i % 4 == 3 ? 255 : 128, 1) << "byte " << i;
}

TEST_F(ImageConverterTest, FormatsWithoutAProgramLogOnceAndComeBackOpaqueBlack)
{
    QSize const size(4, 4);
    ImageConverter converter(core::gl::getImageConverterFormat(PixelFormat::MJPG, {}));
    // Initialising and running are recorded separately: the missing shader must be reported by
    // init(), and the runs that follow must add nothing, or a stream in such a format would fill
    // the log frame by frame.
    std::vector<test_support::LogRecord> const atInit = test_support::recordsLoggedBy([&] { converter.init(); });
    EXPECT_EQ(test_support::countText(atInit, "GL Image Converter: add vertex shader failed:"), 1u);
    EXPECT_FALSE(converter.hasProgram());
    std::vector<test_support::LogRecord> const atRun = test_support::recordsLoggedBy([&] {
        for (int i = 0; i < 2; ++i) {
            std::shared_ptr<core::media::IVideoSample> output = textureSample();
            converter.run(std::make_shared<BytesFrame>(PixelFormat::MJPG, size, bgraBytes(size, 5), 16), output);
            std::shared_ptr<core::media::IVideoSample> const done = waitUploaded(converter);
            // An ASSERT inside the lambda leaves the lambda only, so the check that nothing was
            // logged still runs after a failure here.
            ASSERT_EQ(done, output);
            QByteArray const rgba = rgbaOf(*done);
            for (int b = 0; b < rgba.size(); ++b)
                EXPECT_EQ(std::uint8_t(rgba[b]), b % 4 == 3 ? 255 : 0);
        }
    });
    EXPECT_TRUE(atRun.empty());
}

// --- The render task thread ---

class ConverterTaskThreadTest : public GlTest
{
};

// Keeps what the render task thread delivers until the test hands it back.
class KeepingCallback : public core::media::IVideoSampleCallback
{
public:
    void onSampleConverted(std::shared_ptr<core::media::IVideoSample> const& sample) override
    {
        // Called on the render task thread while the test waits on its own, so the samples and the
        // count are touched under the mutex in all four methods.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_samples.push_back(sample);
        m_changed.notify_all();
    }
    void onQueueCompleted() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only ever goes up. A test that completes its queue a second time therefore waits for 2,
        // not for 1 again.
        ++m_completions;
        m_changed.notify_all();
    }
    bool waitFor(std::size_t samples, int completions)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The sample count is what is held now and falls to zero after take(), while completions
        // add up over the callback's life. The predicate covers a notice that came before the wait
        // began. Returns false after ten seconds.
        return m_changed.wait_for(lock, std::chrono::seconds(10),
                                  [&] { return m_samples.size() >= samples && m_completions >= completions; });
    }
    std::vector<std::shared_ptr<core::media::IVideoSample>> take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Leaves the list empty, so the callback keeps no reference that would delay a sample's
        // destruction.
        return std::exchange(m_samples, {});
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::shared_ptr<core::media::IVideoSample>> m_samples;
    int m_completions = 0;
};

TEST_F(ConverterTaskThreadTest, ConvertsQueuedFramesOnItsOwnContextInOrder)
{
    // The order of these three matters: locals are destroyed in reverse, so the manager goes first
    // while the callback and engine it was given by pointer still exist.
    core::gl::RenderEngine engine(shared());
    KeepingCallback callback;
    core::video::render::TaskManager manager(&engine);
    unsigned long const queue = manager.prepareQueue(&callback);

    QSize const size(32, 16);
    Made const made = yuvCase(size, "uyvy422");
    std::size_t const frames = 5;
    std::vector<std::shared_ptr<core::media::IVideoSample>> outputs;
    for (std::size_t i = 0; i < frames; ++i) {
        outputs.push_back(textureSample());
        // Each frame gets its own BytesFrame and output but shares the same pixel bytes. The
        // stride is 32 pixels times 2 bytes.
        ASSERT_TRUE(manager.uploadFrame(std::make_shared<BytesFrame>(PixelFormat::UYVY, size, made.frame, 64),
                                        outputs.back(), queue));
    }
    // The flush notice may overtake the last conversions still on the GPU; the samples follow it.
    ASSERT_TRUE(manager.completeQueue(queue));
    // Waits for both the five samples and the completion notice, so either may arrive first.
    ASSERT_TRUE(callback.waitFor(frames, 1));
    std::vector<std::shared_ptr<core::media::IVideoSample>> delivered = callback.take();
    // Compares pointers, not pixels: the samples delivered must be the very objects queued, in the
    // same order.
    EXPECT_EQ(delivered, outputs) << "every frame, once, in order";
    auto const view = [&](QByteArray const& bytes) {
        return test_support::packedPlane(bytes, size.width() * 4, size.height());
    };
    for (auto const& sample : delivered) {
        QSharedPointer<core::gl::Fence> const fence = textureOf(*sample).getFence();
        ASSERT_NE(fence, nullptr);
        // Delivery promises that the GPU has finished, so the fence must answer at once, before
        // the pixels are read on this thread's context.
        EXPECT_TRUE(fence->isReady());
        EXPECT_TRUE(test_support::planesMatch(view(rgbaOf(*sample)), view(made.reference), "RGBA", {2}));
    }

    // The fences belong to the render task thread's context: the samples go back there to be destroyed.
    outputs.clear();
    for (auto& sample : delivered) {
        std::shared_ptr<core::video::render::IResource> resource =
            std::dynamic_pointer_cast<core::media::TextureSample>(sample);
        // With outputs cleared and the callback emptied, this drops the test's last reference but
        // the one about to be moved. If one were left here, the texture would be destroyed on the
        // test's thread instead.
        sample.reset();
        ASSERT_TRUE(manager.releaseResourceAsync(std::move(resource), queue));
    }
    ASSERT_TRUE(manager.completeQueue(queue));
    // Needs no samples, just the second completion, so the releases queued before it are done when
    // the queue is removed.
    ASSERT_TRUE(callback.waitFor(0, 2));
    EXPECT_TRUE(manager.removeQueueAsync(queue));
}

// A converted sample may be held after the render task thread and its context are gone (a preview keeps its last
// picture): its fence then answers, and is deleted, through the context current where it is used.
TEST_F(ConverterTaskThreadTest, ConvertedSampleOutlivesItsTaskManager)
{
    QSize const size(32, 16);
    Made const made = yuvCase(size, "uyvy422");
    // Declared outside the block so that it outlives the manager, callback and engine, which are
    // destroyed at the closing brace.
    std::shared_ptr<core::media::IVideoSample> survivor = textureSample();
    {
        core::gl::RenderEngine engine(shared());
        KeepingCallback callback;
        core::video::render::TaskManager manager(&engine);
        unsigned long const queue = manager.prepareQueue(&callback);
        ASSERT_TRUE(manager.uploadFrame(std::make_shared<BytesFrame>(PixelFormat::UYVY, size, made.frame, 64), survivor,
                                        queue));
        ASSERT_TRUE(manager.completeQueue(queue));
        ASSERT_TRUE(callback.waitFor(1, 1));
        // The returned list is thrown away on purpose; it drops the callback's reference and
        // leaves the survivor as the test's own.
        callback.take();
        EXPECT_TRUE(manager.removeQueueAsync(queue));
    }
    QSharedPointer<core::gl::Fence> const fence = textureOf(*survivor).getFence();
    ASSERT_NE(fence, nullptr);
    // The fixture's shared context is the one current here, and the thread that made the fence has
    // ended with its manager.
    EXPECT_TRUE(fence->isReady());
    auto const view = [&](QByteArray const& bytes) {
        return test_support::packedPlane(bytes, size.width() * 4, size.height());
    };
    EXPECT_TRUE(test_support::planesMatch(view(rgbaOf(*survivor)), view(made.reference), "RGBA", {2}));
    // Destroyed explicitly while the shared context is still current, so that deleting the texture
    // and its fence is part of what the test exercises.
    survivor.reset();
}

} // namespace image_converter_test
