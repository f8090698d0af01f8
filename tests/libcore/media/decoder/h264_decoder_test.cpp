// The H.264 decoder and its NAL unit buffers: streams ffmpeg made decode to what ffmpeg itself decodes them to;
// the parameter sets configure it once and a new pair reconfigures it; units it cannot take are reported with the
// codes the callers know, and decoding goes on.

#include "libcore/media/decoder/h264_decoder.h"
#include "libcore/media/decoder/h264_nal_buffers.h"
#include "libcore/media/image_sample.h"
#include "platform/codec/h264_decoder.h"
#include "platform/media/block_buffer.h"
#include "platform/media/sample_buffer.h"
#include "tests/libcore/media/decoder/decoder_fixtures.h"
#include "tests/support/frame_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using core::media::ImageSample;
using core::media::decoder::AnnexBBufferReader;
using core::media::decoder::AvccBufferWriter;
using core::media::decoder::H264Decoder;
using decoder_test::Receiver;
using decoder_test::Unit;
namespace media = platform::media;

namespace {

// Takes ints so that values from 0x80 up need no cast at the call, and appends them one by one so
// that zero bytes count like the others.
QByteArray byteArray(std::initializer_list<int> values)
{
    QByteArray result;
    for (int value : values) {
        result.append(char(value));
    }
    return result;
}

// The pointer is good only while the array lives and is not changed, so callers keep the array in
// a named variable.
unsigned char const* raw(QByteArray const& array)
{
    return reinterpret_cast<unsigned char const*>(array.constData());
}

// Feeds a stream to the decoder one access unit per call, as a camera's stream hands it over, with four-byte
// start codes; the timestamps count 40 ms per access unit from base.
void feed(H264Decoder& decoder, QByteArray const& stream, unsigned long base = 0)
{
    // Everything in a group goes out in one call under one time: the parameter sets and SEI before
    // a picture share that picture's timestamp. With base 1000 the groups get 1000, 1040, 1080 and
    // so on.
    auto const groups = decoder_test::accessUnits(decoder_test::splitAnnexB(stream));
    unsigned long time = base;
    for (auto const& group : groups) {
        QByteArray const buffer = decoder_test::withStartCodes(group);
        decoder.decompress(raw(buffer), unsigned(buffer.size()), time);
        time += 40;
    }
}

QByteArray referenceDecode(QByteArray const& stream)
{
    // The result is the pictures one after the other in presentation order, four bytes a pixel and
    // no padding between rows, so picture i begins at i * width * height * 4.
    return decoder_test::runFfmpeg({"-f", "h264", "-i", "-", "-f", "rawvideo", "-pix_fmt", "bgra", "-"}, stream);
}

ImageSample const& h264ImageOf(decoder_test::DecodedFrame const& frame)
{
    // A null sample fails the cast as well and ends in the same exception. The reference that is
    // returned lives only as long as something holds the frame's sample.
    auto const* image = dynamic_cast<ImageSample const*>(frame.sample.get());
    if (!image) {
        throw std::runtime_error("not an image sample");
    }
    return *image;
}

// Compares the frames with ffmpeg's decode of the same stream, frame by frame in presentation order.
void expectMatchesReference(std::vector<decoder_test::DecodedFrame> const& frames, QByteArray const& reference,
                            int width, int height, std::size_t expected)
{
    int const frameBytes = width * height * 4;
    // The reference may hold more pictures than are compared, since a decoder can keep some back
    // at the end of a stream. A failed ASSERT leaves only this helper, and the calling test goes
    // on.
    ASSERT_GE(reference.size(), int(expected) * frameBytes);
    ASSERT_EQ(frames.size(), expected);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        ImageSample const& image = h264ImageOf(frames[i]);
        ASSERT_EQ(image.size(), QSize(width, height));
        EXPECT_EQ(image.format(), core::media::PixelFormat::ARGB32);
        // The row stride comes from the image, since its rows may be padded, while the compared
        // width is width * 4 bytes. The reference rows are packed, and picture 2 of a 320 by 240
        // stream begins at byte 614400.
        test_support::PlaneView actual{image.image().constBits(), int(image.image().bytesPerLine()), width * 4, height};
        auto const wanted = test_support::packedPlane(reference, width * 4, height, int(i) * frameBytes);
        // The same decoded samples; the YUV to RGB conversions round a little differently (2 levels measured).
        EXPECT_TRUE(test_support::planesMatch(actual, wanted, "BGRA", {3, 3, 3, 0}));
    }
}

} // namespace

TEST(H264NalBuffersTest, FindNaluTakesFourByteStartCodesOnly)
{
    // The offset counts from the start of the data to the unit's first byte, behind the start
    // code. In the second case the code takes bytes 1 to 4, so the unit is at 5, and it is one
    // byte long because the next code begins at 6. A start code with nothing behind it is not
    // found, yet one followed by another start code is found as a unit of size 0.
    struct Case
    {
        char const* what;
        QByteArray data;
        bool found;
        int offset;
        int size;
    } const cases[] = {
        {"a unit", byteArray({0, 0, 0, 1, 0x67, 0xaa}), true, 4, 2},
        {"leading bytes, up to the next start code", byteArray({0xff, 0, 0, 0, 1, 0x65, 0, 0, 0, 1, 0x68}), true, 5, 1},
        {"a start code right after another", byteArray({0, 0, 0, 1, 0, 0, 0, 1, 0x65}), true, 4, 0},
        {"a start code cut short at the end belongs to the unit", byteArray({0, 0, 0, 1, 0x65, 0, 0, 0}), true, 4, 4},
        {"three-byte start codes", byteArray({0, 0, 1, 0x65, 0x88, 0, 0, 1, 0x41}), false, 0, 0},
        {"four bytes are too few", byteArray({0, 0, 0, 1}), false, 0, 0},
        {"a start code in the last four bytes", byteArray({0xaa, 0, 0, 0, 1}), false, 0, 0},
        {"no start code", byteArray({1, 2, 3, 4, 5, 6, 7, 8}), false, 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Both results begin with values that a failed search must not leave behind, so the checks
        // for null and 0 show that findNalu itself resets them.
        unsigned char const* nal = raw(c.data);
        unsigned long size = 99;
        ASSERT_EQ(core::media::decoder::findNalu(raw(c.data), c.data.size(), &nal, &size), c.found);
        if (c.found) {
            EXPECT_EQ(nal - raw(c.data), c.offset);
            EXPECT_EQ(size, unsigned(c.size));
        } else {
            EXPECT_EQ(nal, nullptr);
            EXPECT_EQ(size, 0u);
        }
    }
    unsigned char const* nal = nullptr;
    unsigned long size = 0;
    // The claimed length of 100 makes sure that the null pointer is what gets refused, not an
    // empty range.
    EXPECT_FALSE(core::media::decoder::findNalu(nullptr, 100, &nal, &size));
}

TEST(H264NalBuffersTest, ReaderWalksUnitsAndKeepsWhatHasNoStartCode)
{
    QByteArray const data = byteArray({0, 0, 0, 1, 0x67, 0x42, 0, 0, 0, 1, 0x68, 0xce});
    AnnexBBufferReader reader(raw(data), data.size());
    unsigned char const* nal = nullptr;
    unsigned long size = 0;
    ASSERT_TRUE(reader.findNextNalu(&nal, &size));
    EXPECT_EQ(QByteArray(reinterpret_cast<char const*>(nal), int(size)), byteArray({0x67, 0x42}));
    // The cursor stops on the next start code, not behind it: of 12 bytes the first step uses 4 +
    // 2, and the 6 left are the second start code with its two-byte unit.
    EXPECT_EQ(reader.remainedBytes(), 6u);
    ASSERT_TRUE(reader.findNextNalu(&nal, &size));
    EXPECT_EQ(QByteArray(reinterpret_cast<char const*>(nal), int(size)), byteArray({0x68, 0xce}));
    EXPECT_EQ(reader.remainedBytes(), 0u);
    EXPECT_FALSE(reader.findNextNalu(&nal, &size));
    EXPECT_EQ(nal, nullptr);
    EXPECT_EQ(size, 0u);

    // With no start code the search fails without moving on, so remainedBytes() tells the two
    // kinds of failure apart: 0 at the end of the data, 6 here for bytes that could not be used.
    QByteArray const loose = byteArray({0x65, 1, 2, 3, 4, 5});
    AnnexBBufferReader stuck(raw(loose), loose.size());
    EXPECT_FALSE(stuck.findNextNalu(&nal, &size));
    EXPECT_EQ(stuck.remainedBytes(), 6u) << "the cursor stays";
}

TEST(H264NalBuffersTest, WriterPutsTheLengthBeforeEachUnit)
{
    unsigned char buffer[12];
    // The fill value shows that the zero bytes of the length fields are written by the writer and
    // were not in the buffer before.
    std::memset(buffer, 0xee, sizeof buffer);
    AvccBufferWriter writer(buffer, sizeof buffer);
    QByteArray const unit = byteArray({0x65, 1, 2});
    ASSERT_TRUE(writer.writeNalu(raw(unit), unit.size()));
    // Each unit costs its size plus four bytes of length. The first takes 7 of 12 and leaves 5, so
    // a two-byte unit, which needs 6, is refused and a one-byte unit fits exactly.
    EXPECT_EQ(writer.remainedBytes(), 5u);
    EXPECT_FALSE(writer.writeNalu(raw(unit), 2)) << "6 bytes do not fit in 5";
    EXPECT_FALSE(writer.writeNalu(nullptr, 1));
    EXPECT_FALSE(writer.writeNalu(raw(unit), 0));
    // Three refused writes must not have moved the position, or the write that exactly fits would
    // fail.
    EXPECT_EQ(writer.remainedBytes(), 5u);
    ASSERT_TRUE(writer.writeNalu(raw(unit), 1)) << "exactly fits";
    EXPECT_EQ(writer.remainedBytes(), 0u);
    EXPECT_EQ(QByteArray(reinterpret_cast<char const*>(buffer), 12),
              byteArray({0, 0, 0, 3, 0x65, 1, 2, 0, 0, 0, 1, 0x65}));
}

TEST(H264NalBuffersTest, AvccSampleHoldsTheUnitBehindItsLengthAtTheTimestamp)
{
    QByteArray const stream = decoder_test::h264Fixture(64, 48, 1);
    auto const units = decoder_test::splitAnnexB(stream);
    // The sequence and picture parameter sets come first, and the format below is built from these
    // two units. The third is the least a stream with a picture must have.
    ASSERT_GE(units.size(), 3u);
    ASSERT_EQ(units[0].type(), 7);
    ASSERT_EQ(units[1].type(), 8);
    auto const format = platform::codec::H264FormatDescription::create(
        raw(units[0].bytes), units[0].bytes.size(), raw(units[1].bytes), units[1].bytes.size(), 4, nullptr);
    ASSERT_TRUE(format);

    // Three bytes are enough, since the sample only wraps the unit and nothing is decoded here.
    QByteArray const unit = byteArray({0x65, 0x88, 0x84});
    auto sample = media::Ref<media::SampleBuffer>::adopt(
        core::media::decoder::createH264AvccBuffer(raw(unit), unit.size(), format.get(), 1500));
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->formatDescription().mediaSubtype, media::codec_format::H264);
    EXPECT_EQ(sample->formatDescription().width, 64);
    EXPECT_EQ(sample->formatDescription().height, 48);
    // Converted to a scale of 1000 before the comparison, so the check does not depend on the
    // scale the sample uses inside.
    EXPECT_EQ(media::convertScale(sample->presentationTimeStamp(), 1000).value, 1500);
    media::BlockBuffer* const block = sample->blockBuffer();
    ASSERT_TRUE(block);
    EXPECT_EQ(QByteArray(reinterpret_cast<char const*>(block->dataPointer(0, nullptr)), int(block->dataLength())),
              byteArray({0, 0, 0, 3, 0x65, 0x88, 0x84}));

    // Each call has exactly one bad argument, in turn the format, the data and the size, so each
    // check has to catch its case alone.
    for (auto const& call : std::vector<std::function<void()>>{
             [&] { core::media::decoder::createH264AvccBuffer(raw(unit), unit.size(), nullptr, 0); },
             [&] { core::media::decoder::createH264AvccBuffer(nullptr, 3, format.get(), 0); },
             [&] { core::media::decoder::createH264AvccBuffer(raw(unit), 0, format.get(), 0); }}) {
        try {
            call();
            // ADD_FAILURE records the failure without throwing the type caught below. An exception
            // of another type leaves the loop and fails the test.
            ADD_FAILURE() << "no exception";
        } catch (std::invalid_argument const& failure) {
            EXPECT_STREQ(failure.what(), "Invalid input argument(s).");
        }
    }
}

// Streams of several kinds, fed one access unit at a time, against ffmpeg's decode of the very same bytes.
TEST(H264DecoderTest, DecodesFfmpegStreamsCloseToFfmpegsOwnDecode)
{
    // The x264 options shape the stream and the encoder options change the pixel format. 322 by
    // 182 is no multiple of 16: it is coded as 21 by 12 macroblocks, 336 by 192, and the decoder
    // has to report and deliver the cropped size.
    struct Case
    {
        char const* what;
        int width;
        int height;
        QString x264;
        QStringList encoder;
        // At most this many pictures the decoder still holds back for reordering at the end of the stream.
        std::size_t heldBack;
    } const cases[] = {
        {"no reordering, a key frame every 5 frames", 320, 240, "keyint=5:bframes=0", {}, 0},
        {"two slices per picture", 320, 240, "slices=2:bframes=0", {}, 0},
        {"B-frames: presentation order", 320, 240, "keyint=8", {}, 3},
        {"a size that is cropped from whole macroblocks", 322, 182, "bframes=0", {}, 0},
        {"4:2:2 chroma", 160, 120, "bframes=0", {"-pix_fmt", "yuv422p"}, 0},
        {"4:4:4 chroma", 160, 120, "bframes=0", {"-pix_fmt", "yuv444p"}, 0},
    };
    constexpr int kFrames = 12;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray const stream = decoder_test::h264Fixture(c.width, c.height, kFrames, c.x264, c.encoder);
        QByteArray const reference = referenceDecode(stream);
        Receiver receiver;
        {
            // The decoder is gone before the results are read, so nothing can be added while they
            // are checked, and the recorded samples have to outlive the decoder that made them.
            H264Decoder decoder(&receiver);
            feed(decoder, stream, 1000);
        }
        auto const frames = receiver.frames();
        // With B-frames 9 to 12 of the 12 pictures may have come out; in the cases with heldBack 0
        // it must be all 12.
        ASSERT_GE(frames.size(), kFrames - c.heldBack);
        ASSERT_LE(frames.size(), std::size_t(kFrames));
        // Passes the number that was delivered, so pictures still held back are not compared,
        // while those that came out must be the first ones in presentation order.
        expectMatchesReference(frames, reference, c.width, c.height, frames.size());
        // The stream's one SEI unit is the only thing the decoder does not take.
        EXPECT_EQ(receiver.errors(), (std::vector<int>{1}));
        // Later key frames must not report the format again, although the first case has them at
        // pictures 0, 5 and 10.
        ASSERT_EQ(receiver.formats().size(), 1u);
        EXPECT_EQ(receiver.formats()[0].mediaSubtype, media::codec_format::H264);
        EXPECT_EQ(receiver.formats()[0].width, c.width);
        EXPECT_EQ(receiver.formats()[0].height, c.height);
        std::vector<std::int64_t> times;
        for (auto const& frame : frames) {
            EXPECT_EQ(frame.thread, std::this_thread::get_id()) << "delivered inside decompress";
            times.push_back(frame.sample->startTime().count());
        }
        if (c.heldBack == 0) {
            // Each picture carries the timestamp of the buffer that brought it.
            for (std::size_t i = 0; i < times.size(); ++i) {
                EXPECT_EQ(times[i], 1000 + std::int64_t(i) * 40);
            }
        } else {
            // Decode order differs from presentation order; each picture keeps the time of its own buffer.
            std::vector<std::int64_t> sorted = times;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
            // Times out of order show that the stream really was reordered. Pictures coded as I,
            // P, B arrive at 1000, 1040 and 1080, and shown as I, B, P they carry 1000, 1080 and
            // 1040.
            EXPECT_FALSE(std::is_sorted(times.begin(), times.end()));
            for (std::int64_t time : times) {
                // A time that is no whole number of 40 ms steps from 1000 would belong to none of
                // the buffers that were fed.
                EXPECT_EQ((time - 1000) % 40, 0);
            }
        }
    }
}

// Parameter sets before every key frame: one format, one session; a stream of another size: a second format.
TEST(H264DecoderTest, RepeatedParameterSetsKeepTheFormatAndNewOnesChangeIt)
{
    QByteArray const first = decoder_test::h264Fixture(320, 240, 10, "keyint=3:bframes=0:repeat-headers=1");
    QByteArray const second = decoder_test::h264Fixture(176, 144, 4, "bframes=0");
    auto const units = decoder_test::splitAnnexB(first);
    // Ten pictures with a key frame every 3 have key frames at 0, 3, 6 and 9, hence at least four
    // sequence parameter sets. Without this check the test could pass on a stream that never
    // repeats them.
    ASSERT_GE(std::count_if(units.begin(), units.end(), [](Unit const& unit) { return unit.type() == 7; }), 4);

    Receiver receiver;
    H264Decoder decoder(&receiver);
    feed(decoder, first);
    // Read without waiting, because the pictures are delivered inside decompress on this thread
    // and these streams have no reordering to hold any back.
    ASSERT_EQ(receiver.formats().size(), 1u);
    ASSERT_EQ(receiver.frames().size(), 10u);
    // The same decoder goes on, and 400 continues the clock, since the first ten pictures took the
    // times 0 to 360.
    feed(decoder, second, 400);
    auto const formats = receiver.formats();
    ASSERT_EQ(formats.size(), 2u);
    EXPECT_EQ(QSize(formats[1].width, formats[1].height), QSize(176, 144));
    auto const frames = receiver.frames();
    ASSERT_EQ(frames.size(), 14u);
    // Index 9 is the last picture of the first stream and index 10 the first of the second, so the
    // size has to change exactly between them.
    EXPECT_EQ(frames[9].sample->size(), QSize(320, 240));
    EXPECT_EQ(frames[10].sample->size(), QSize(176, 144));
    QByteArray const reference = referenceDecode(second);
    // Only the four new pictures are compared, against a reference made from the second stream
    // alone, so nothing of the old session may show in them.
    expectMatchesReference({frames.begin() + 10, frames.end()}, reference, 176, 144, 4);
}

// What the decoder cannot take is reported with its code, and the units after it still decode.
TEST(H264DecoderTest, BadInputIsReportedAndDecodingGoesOn)
{
    // Six pictures with key frames at 0 and 3, each with its own parameter sets, so that decoding
    // can begin afresh halfway through.
    QByteArray const stream = decoder_test::h264Fixture(160, 120, 6, "keyint=3:bframes=0:repeat-headers=1");
    auto const units = decoder_test::splitAnnexB(stream);
    auto unitsOfType = [&](int type) {
        std::vector<Unit> found;
        std::copy_if(units.begin(), units.end(), std::back_inserter(found),
                     [type](Unit const& unit) { return unit.type() == type; });
        return found;
    };
    // front() needs at least one unit of the type; a stream that starts with a key frame and its
    // parameter sets has all three.
    Unit const sps = unitsOfType(7).front();
    Unit const pps = unitsOfType(8).front();
    Unit const idr = unitsOfType(5).front();
    QByteArray const threeByteCodes =
        QByteArray("\0\0\1", 3) + sps.bytes + QByteArray("\0\0\1", 3) + pps.bytes + QByteArray("\0\0\1", 3) + idr.bytes;
    // Three bytes are the header, the profile and the constraint flags, so the level and all that
    // follows are missing.
    Unit truncatedSps{sps.bytes.left(3)};
    Unit truncatedIdr{idr.bytes.left(idr.bytes.size() / 3)};

    // Errors are listed in the order of their reports. SEI and the delimiter give one code 1 each,
    // but a buffer without any four-byte start code gives a single 1 for the whole of it, even
    // when it holds three units. After the cut sequence parameter set, reported as 2, the picture
    // parameter set is taken silently and the slice gives 5, as it does with no parameter sets at
    // all.
    struct Case
    {
        char const* what;
        QByteArray input;
        std::vector<int> errors;
        std::size_t frames;
    } const cases[] = {
        {"a slice before any parameter set", decoder_test::withStartCodes({idr}), {5}, 0},
        {"SEI and an access-unit delimiter",
         decoder_test::withStartCodes({{"\x06\x05\x01\x80"}, {"\x09\xf0"}}),
         {1, 1},
         0},
        {"three-byte start codes only", threeByteCodes, {1}, 0},
        {"bytes without a start code", QByteArray(200, '\x5a'), {1}, 0},
        {"a sequence parameter set cut short", decoder_test::withStartCodes({truncatedSps, pps, idr}), {2, 5}, 0},
        {"an empty unit between two start codes", QByteArray("\0\0\0\1\0\0\0\1", 8), {1}, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Receiver receiver;
        H264Decoder decoder(&receiver);
        decoder.decompress(raw(c.input), unsigned(c.input.size()), 0);
        EXPECT_EQ(receiver.errors(), c.errors);
        EXPECT_EQ(receiver.frames().size(), c.frames);
        // No format may be announced from any of these inputs, since none brings a complete pair
        // of parameter sets the decoder can use.
        EXPECT_TRUE(receiver.formats().empty());
        // Then a good stream decodes in full.
        feed(decoder, stream);
        // The count includes what the bad input gave, which is none, so all six pictures come from
        // the good stream.
        EXPECT_EQ(receiver.frames().size(), 6u);
    }

    // A key frame cut short, then the rest of the stream: no crash, and the next key frame decodes as ffmpeg
    // decodes it.
    Receiver receiver;
    H264Decoder decoder(&receiver);
    // The parameter sets are whole and only the slice is cut, so the decoder is configured and the
    // damage reaches the decoding itself.
    QByteArray const damaged = decoder_test::withStartCodes({sps, pps, truncatedIdr});
    decoder.decompress(raw(damaged), unsigned(damaged.size()), 0);
    auto const groups = decoder_test::accessUnits(units);
    ASSERT_EQ(groups.size(), 6u);
    // Begins at 1 because the damaged buffer took the place of group 0. The times are those feed
    // would give, so group 5 arrives at 200.
    for (std::size_t i = 1; i < groups.size(); ++i) {
        QByteArray const buffer = decoder_test::withStartCodes(groups[i]);
        decoder.decompress(raw(buffer), unsigned(buffer.size()), 40 * i);
    }
    auto const frames = receiver.frames();
    // The number of pictures is left open, as the damaged key frame and pictures 1 and 2, which
    // depend on it, may or may not come out.
    ASSERT_FALSE(frames.empty());
    ImageSample const& last = h264ImageOf(frames.back());
    ASSERT_EQ(last.startTime().count(), 200);
    // The reference comes from the undamaged stream. A picture has 160 * 120 * 4 = 76800 bytes, so
    // picture 5, the last, begins at 384000.
    QByteArray const reference = referenceDecode(stream);
    test_support::PlaneView actual{last.image().constBits(), int(last.image().bytesPerLine()), 160 * 4, 120};
    // Frame 3 is the second key frame; frames 4 and 5 refer only to it.
    auto const wanted = test_support::packedPlane(reference, 160 * 4, 120, 5 * 160 * 120 * 4);
    EXPECT_TRUE(test_support::planesMatch(actual, wanted, "BGRA", {3, 3, 3, 0}));
}

// A network stream hands units over one by one. Pictures of one slice come out at once; pictures of several
// slices are gathered and come out when the next picture begins, whole, after the first one that showed it.
TEST(H264DecoderTest, UnitByUnitDeliveryGathersTheSlicesOfAPicture)
{
    struct Case
    {
        char const* what;
        QString x264;
        // The pictures that come out before the stream ends, and the first that matches ffmpeg's decode.
        std::size_t delivered;
        // Pictures before this index are left out of the comparison. With two slices that is
        // picture 0, and since the last picture has no successor to push it out, 7 of 8 are
        // delivered.
        std::size_t firstWhole;
    } const cases[] = {
        {"one slice a picture: nothing waits", "bframes=0", 8, 0},
        {"two slices a picture: one picture later", "slices=2:bframes=0", 7, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray const stream = decoder_test::h264Fixture(320, 256, 8, c.x264);
        QByteArray const reference = referenceDecode(stream);
        Receiver receiver;
        H264Decoder decoder(&receiver);
        unsigned long time = 0;
        std::size_t afterFirstPicture = 0;
        for (auto const& group : decoder_test::accessUnits(decoder_test::splitAnnexB(stream))) {
            for (Unit const& unit : group) {
                // One unit a buffer, so the buffer's end no longer tells the decoder that a
                // picture is complete. Units of one picture still share their time.
                QByteArray const buffer = decoder_test::withStartCodes({unit});
                decoder.decompress(raw(buffer), unsigned(buffer.size()), time);
            }
            // Holds only for the first group, and is read after its last unit: a picture of one
            // slice must be out by then, one of two slices must still be waiting.
            if (time == 0) {
                afterFirstPicture = receiver.frames().size();
            }
            time += 40;
        }
        EXPECT_EQ(afterFirstPicture, c.firstWhole == 0 ? 1u : 0u);
        auto const frames = receiver.frames();
        ASSERT_EQ(frames.size(), c.delivered);
        std::vector<decoder_test::DecodedFrame> const whole(frames.begin() + long(c.firstWhole), frames.end());
        // Drops as many reference pictures as were skipped, 327680 bytes for one, so that both
        // sides count from the same picture.
        QByteArray const tail = reference.mid(int(c.firstWhole) * 320 * 256 * 4);
        expectMatchesReference(whole, tail, 320, 256, whole.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            // Checked for all delivered pictures, the skipped one too. A picture that waited keeps
            // its own time: picture 1 has 40, although it comes out only while the units for 80
            // are being fed.
            EXPECT_EQ(frames[i].sample->startTime().count(), std::int64_t(i) * 40);
        }
    }
}
