// The H.264 layer: formats read from ffmpeg-made parameter sets give the picture sizes ffmpeg encoded; broken
// parameter sets are refused; a session decodes length-prefixed pictures and hands out the ones held back for
// reordering when asked.

#include "platform/codec/h264_decoder.h"
#include "platform/media/block_buffer.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/sample_buffer.h"
#include "tests/support/ffmpeg_frames.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

using platform::codec::DecoderStatus;
using platform::codec::H264DecompressionSession;
using platform::codec::H264FormatDescription;
namespace media = platform::media;

namespace {

// Encodes ffmpeg's synthetic test picture and returns the raw stream with start codes. The
// caller's options come after the defaults, and ffmpeg takes the last of a repeated option, so a
// -pix_fmt among them replaces yuv420p.
QByteArray encode(QString const& size, QStringList const& options, int frames = 1)
{
    QProcess ffmpeg;
    ffmpeg.start(test_support::ffmpegProgram(),
                 QStringList{"-v", "error", "-nostdin", "-f", "lavfi", "-i", "testsrc=size=" + size + ":rate=25",
                             "-frames:v", QString::number(frames), "-c:v", "libx264", "-pix_fmt", "yuv420p"} +
                     options + QStringList{"-bsf:v", "h264_mp4toannexb", "-f", "h264", "-"});
    // waitForFinished also returns false when the program could not start, so that case ends in
    // the same exception as a timeout or an error exit.
    if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0) {
        ffmpeg.kill();
        ffmpeg.waitForFinished(5000);
        throw std::runtime_error("ffmpeg failed: " + ffmpeg.readAllStandardError().toStdString());
    }
    return ffmpeg.readAllStandardOutput();
}

// The units of the stream, by three- or four-byte start codes.
std::vector<QByteArray> units(QByteArray const& stream)
{
    std::vector<QByteArray> result;
    std::vector<int> starts;
    for (int i = 0; i + 2 < stream.size(); ++i) {
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) {
            starts.push_back(i + 3);
            // Together with the loop's ++i this steps over all three bytes of the start code.
            i += 2;
        }
    }
    for (std::size_t k = 0; k < starts.size(); ++k) {
        // The next unit's 00 00 01 begins at starts[k + 1] - 3. Zeros before it belong to a
        // four-byte start code or to padding, as a NAL unit does not end in a zero byte. In 00 00
        // 00 01 67 42 00 00 00 01 68 the starts are 4 and 10, end goes from 7 to 6, and the unit
        // is 67 42. The last unit runs to the end of the stream untrimmed.
        int end = k + 1 < starts.size() ? starts[k + 1] - 3 : stream.size();
        while (k + 1 < starts.size() && end > starts[k] && stream[end - 1] == 0) {
            --end;
        }
        result.push_back(stream.mid(starts[k], end - starts[k]));
    }
    return result;
}

int typeOf(QByteArray const& unit)
{
    // The unit must not be empty. The low five bits hold the type: 0x67 gives 7, a sequence
    // parameter set, and 0x65 gives 5, an IDR slice.
    return std::uint8_t(unit[0]) & 0x1f;
}

std::shared_ptr<H264FormatDescription const> formatOf(std::vector<QByteArray> const& list, DecoderStatus* status)
{
    QByteArray sps;
    QByteArray pps;
    for (QByteArray const& unit : list) {
        // The first set of each kind is kept and later repeats are ignored. If the stream has
        // none, the array stays empty and create is called with a size of 0.
        if (typeOf(unit) == 7 && sps.isEmpty()) {
            sps = unit;
        } else if (typeOf(unit) == 8 && pps.isEmpty()) {
            pps = unit;
        }
    }
    return H264FormatDescription::create(reinterpret_cast<std::uint8_t const*>(sps.constData()), sps.size(),
                                         reinterpret_cast<std::uint8_t const*>(pps.constData()), pps.size(), 4, status);
}

std::uint8_t const* bytesOf(QByteArray const& array)
{
    return reinterpret_cast<std::uint8_t const*>(array.constData());
}

// One picture's slices behind four-byte lengths, presented at the time.
media::Ref<media::SampleBuffer> sampleOf(std::vector<QByteArray> const& slices, H264FormatDescription const& format,
                                         std::int64_t milliseconds)
{
    std::size_t total = 0;
    for (QByteArray const& slice : slices) {
        total += std::size_t(slice.size()) + 4;
    }
    auto block = media::Ref<media::BlockBuffer>::adopt(media::BlockBuffer::create(total));
    std::uint8_t* out = block->dataPointer(0, nullptr);
    for (QByteArray const& slice : slices) {
        std::uint32_t const size = std::uint32_t(slice.size());
        // Most significant byte first: a slice of 300 bytes gets 00 00 01 2c. The field is four
        // bytes wide to match the length size of 4 that formatOf passes to create.
        out[0] = std::uint8_t(size >> 24);
        out[1] = std::uint8_t(size >> 16);
        out[2] = std::uint8_t(size >> 8);
        out[3] = std::uint8_t(size);
        std::memcpy(out + 4, slice.constData(), size);
        out += 4 + size;
    }
    // With a timescale of 1000 the time's value is the number of milliseconds itself.
    return media::Ref<media::SampleBuffer>::adopt(media::SampleBuffer::createForBlockBuffer(
        block.get(), format.videoFormat(), media::MediaTime::make(milliseconds, 1000)));
}

} // namespace

TEST(H264FormatDescriptionTest, ReadsThePictureSizeOfFfmpegStreams)
{
    struct Case
    {
        char const* what;
        QString size;
        QStringList options;
        // The size to show, after cropping. H.264 codes whole macroblocks of 16 x 16, so 1080 rows
        // are coded as 1088 with 8 cropped away, and 322x182 is coded as 336x192. A reader that
        // ignored the cropping would report the larger numbers.
        int width;
        int height;
        int profile;
    } const cases[] = {
        {"baseline", "320x240", {"-profile:v", "baseline"}, 320, 240, 66},
        {"high, cropped to 1080 rows", "1920x1080", {"-profile:v", "high"}, 1920, 1080, 100},
        {"cropped at the right and the bottom", "322x182", {}, 322, 182, 100},
        {"4:2:2", "160x120", {"-pix_fmt", "yuv422p"}, 160, 120, 122},
        {"4:4:4", "66x48", {"-pix_fmt", "yuv444p"}, 66, 48, 244},
        {"interlaced: field pairs", "320x240", {"-flags", "+ilme+ildct", "-x264-params", "tff=1"}, 320, 240, 100},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Set to a failure first, so that the check for Ok below shows that create really wrote
        // the status.
        DecoderStatus status = DecoderStatus::Malfunction;
        auto const format = formatOf(units(encode(c.size, c.options)), &status);
        ASSERT_TRUE(format) << platform::codec::decoderStatusText(status);
        EXPECT_EQ(status, DecoderStatus::Ok);
        EXPECT_EQ(format->width(), c.width);
        EXPECT_EQ(format->height(), c.height);
        EXPECT_EQ(format->profile(), c.profile);
        EXPECT_EQ(format->videoFormat().mediaSubtype, media::codec_format::H264);
        auto const record = format->configurationRecord();
        // ASSERT, because the bytes indexed below must exist.
        ASSERT_GT(record.size(), 8u);
        EXPECT_EQ(record[0], 1);
        EXPECT_EQ(record[1], c.profile);
        // The low two bits hold the length size minus one and the upper six are reserved ones:
        // 0xfc | 3 = 0xff.
        EXPECT_EQ(record[4], 0xff) << "four-byte lengths";
    }
}

// Spoils one argument of create at a time and expects both a null result and the matching status.
// Then it compares descriptions that differ in nothing, in the length size alone, and in the
// parameter sets.
TEST(H264FormatDescriptionTest, RefusesBrokenParameterSetsAndComparesByBytes)
{
    auto const list = units(encode("320x240", {}));
    // Relies on the stream opening with the two parameter sets in this order, which the two
    // ASSERTs below confirm.
    QByteArray const sps = list[0];
    QByteArray const pps = list[1];
    ASSERT_EQ(typeOf(sps), 7);
    ASSERT_EQ(typeOf(pps), 8);
    // A picture parameter set of id 0 that builds on sequence parameter set 1.
    QByteArray const foreignPps("\x68\xa8", 2);
    struct Case
    {
        char const* what;
        QByteArray sps;
        QByteArray pps;
        int lengthSize;
        // The table tells two kinds of refusal apart: InvalidArgument for a missing set or a bad
        // length size, InvalidParameterSets for bytes that are there but cannot be read as the set
        // they are given as, or do not belong together.
        DecoderStatus status;
    } const cases[] = {
        {"cut short", sps.left(5), pps, 4, DecoderStatus::InvalidParameterSets},
        {"the sets swapped", pps, sps, 4, DecoderStatus::InvalidParameterSets},
        {"a picture parameter set of another sequence", sps, foreignPps, 4, DecoderStatus::InvalidParameterSets},
        {"no bytes", QByteArray(), pps, 4, DecoderStatus::InvalidArgument},
        {"a length field of 3 bytes", sps, pps, 3, DecoderStatus::InvalidArgument},
        {"garbage", QByteArray(40, '\xff'), pps, 4, DecoderStatus::InvalidParameterSets},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as Ok, so a refusal that forgot to write the status would be noticed.
        DecoderStatus status = DecoderStatus::Ok;
        EXPECT_FALSE(H264FormatDescription::create(c.sps.isEmpty() ? nullptr : bytesOf(c.sps), c.sps.size(),
                                                   bytesOf(c.pps), c.pps.size(), c.lengthSize, &status));
        EXPECT_EQ(status, c.status);
    }

    // one and same are made by separate calls, so their being equal must come from their contents
    // and not from being one object. A null status is passed here, as the result alone is of
    // interest.
    auto const one = H264FormatDescription::create(bytesOf(sps), sps.size(), bytesOf(pps), pps.size(), 4, nullptr);
    auto const same = H264FormatDescription::create(bytesOf(sps), sps.size(), bytesOf(pps), pps.size(), 4, nullptr);
    auto const shortLengths =
        H264FormatDescription::create(bytesOf(sps), sps.size(), bytesOf(pps), pps.size(), 2, nullptr);
    DecoderStatus status = DecoderStatus::Ok;
    auto const other = formatOf(units(encode("176x144", {})), &status);
    ASSERT_TRUE(one && same && shortLengths && other);
    EXPECT_TRUE(one->equals(*same));
    EXPECT_FALSE(one->equals(*shortLengths));
    EXPECT_FALSE(one->equals(*other));
}

// A stream with B-frames: pictures come out in presentation order inside decodeFrame, the last ones when the
// session is asked for what it holds back; after that, and after invalidate, it takes nothing more.
TEST(H264DecompressionSessionTest, DecodesPicturesAndHandsOutTheHeldBackOnes)
{
    // With keyint=10 and ten pictures, one key frame opens the stream. Up to two B-frames in a row
    // make the decoding order differ from the presentation order, so the decoder has to hold
    // pictures back.
    auto const list = units(encode("160x120", {"-x264-params", "keyint=10:bframes=2"}, 10));
    DecoderStatus status = DecoderStatus::Malfunction;
    auto const format = formatOf(list, &status);
    ASSERT_TRUE(format);

    struct Picture
    {
        DecoderStatus status;
        int width;
        int height;
        std::int64_t time;
        std::uint8_t firstByte;
    };
    // Declared before the session, whose callback refers to it, and so destroyed after it.
    std::vector<Picture> pictures;
    auto session = H264DecompressionSession::create(
        format, media::pixel_format::BGRA, true,
        [&](DecoderStatus result, platform::codec::DecodeInfo, media::PixelBuffer* image, media::MediaTime time,
            media::MediaTime) {
            // The values of a picture that did not come: no size and time -1. A callback without
            // an image is still recorded, and it then fails the checks on size further down.
            Picture picture{result, 0, 0, -1, 0};
            if (image) {
                EXPECT_EQ(image->pixelFormat(), media::pixel_format::BGRA);
                picture.width = image->width();
                picture.height = image->height();
                image->lockBaseAddress(media::PixelBuffer::LockMode::ReadOnly);
                // The pixels are read between lock and unlock, while the base address may be used.
                picture.firstByte = image->baseAddress()[0];
                image->unlockBaseAddress(media::PixelBuffer::LockMode::ReadOnly);
            }
            // Brought to a timescale of 1000, so that value is in milliseconds whatever scale the
            // session uses. An invalid time becomes -1, which cannot be mistaken for one of the
            // times fed in.
            picture.time = time.isValid() ? media::convertScale(time, 1000).value : -1;
            pictures.push_back(picture);
        },
        &status);
    ASSERT_TRUE(session) << platform::codec::decoderStatusText(status);
    EXPECT_FALSE(H264DecompressionSession::create(
        format, media::pixel_format::I420, false, [](auto...) {}, &status));
    EXPECT_EQ(status, DecoderStatus::InvalidArgument);

    std::int64_t time = 0;
    int slicesFed = 0;
    for (QByteArray const& unit : list) {
        // Types 1 and 5 are the slices. The parameter sets are left out because the format
        // description already carries them.
        if (typeOf(unit) == 1 || typeOf(unit) == 5) {
            EXPECT_EQ(session->decodeFrame(*sampleOf({unit}, *format, time).get()), DecoderStatus::Ok);
            // Steps of 40 ms match 25 pictures a second. The times are given out in stream order,
            // which with B-frames is not the presentation order.
            time += 40;
            ++slicesFed;
        }
    }
    // Ten slices for ten pictures: each picture is a single slice, so feeding one unit per sample
    // feeds whole pictures.
    ASSERT_EQ(slicesFed, 10);
    std::size_t const beforeFinish = pictures.size();
    EXPECT_LT(beforeFinish, 10u) << "B-frames hold pictures back";
    session->finishDelayedFrames();
    ASSERT_EQ(pictures.size(), 10u);
    std::vector<std::int64_t> times;
    for (Picture const& picture : pictures) {
        EXPECT_EQ(picture.status, DecoderStatus::Ok);
        EXPECT_EQ(picture.width, 160);
        EXPECT_EQ(picture.height, 120);
        times.push_back(picture.time);
    }
    // Sorted first, because std::unique finds equal neighbours only. Ten different times from 0 to
    // 9 * 40 = 360 then mean that no picture was lost or given out twice.
    std::sort(times.begin(), times.end());
    EXPECT_EQ(times.front(), 0);
    EXPECT_EQ(times.back(), 360);
    EXPECT_EQ(std::unique(times.begin(), times.end()), times.end());
    // The slice itself is sound, so the refusal comes from finishDelayedFrames having ended the
    // session.
    EXPECT_EQ(session->decodeFrame(*sampleOf({list.back()}, *format, 400).get()), DecoderStatus::InvalidArgument);

    // Damaged bytes are refused or concealed, never a crash; an invalidated session takes nothing.
    auto fresh = H264DecompressionSession::create(
        format, media::pixel_format::BGRA, false, [](auto...) {}, nullptr);
    ASSERT_TRUE(fresh);
    QByteArray garbage(300, '\0');
    for (int i = 0; i < garbage.size(); ++i) {
        // A fixed pattern, so that each run feeds the same bytes. As 97 is odd, 256 steps go
        // through all byte values before the pattern repeats.
        garbage[i] = char((i * 97 + 13) & 0xff);
    }
    // 0x65 & 0x1f is 5, so the bytes present themselves as an IDR slice and not as some type that
    // a decoder may skip.
    garbage[0] = char(0x65);
    DecoderStatus const damaged = fresh->decodeFrame(*sampleOf({garbage}, *format, 0).get());
    EXPECT_TRUE(damaged == DecoderStatus::Ok || damaged == DecoderStatus::BadData)
        << platform::codec::decoderStatusText(damaged);
    // This session was not asked for delayed frames, so the refusal below is the work of
    // invalidate alone.
    fresh->invalidate();
    EXPECT_EQ(fresh->decodeFrame(*sampleOf({list.back()}, *format, 0).get()), DecoderStatus::InvalidArgument);
}
