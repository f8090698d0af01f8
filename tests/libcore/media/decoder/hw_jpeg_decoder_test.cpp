// The JPEG decoder: pictures ffmpeg made decode to what ffmpeg itself decodes them to, in BGRA or in the picture's
// own layout, on the decoder's own thread, with the delay added to the timestamps; bad pictures are reported and
// logged; a decoder that falls behind drops the oldest waiting frames; destruction waits for the worker.

#include "libcore/media/cm_sample_buffer_wrapper.h"
#include "libcore/media/decoder/hw_jpeg_decoder.h"
#include "libcore/media/decoder/jpeg_header_parser.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/raw_frame_sample.h"
#include "platform/media/block_buffer.h"
#include "platform/media/pixel_buffer_pool.h"
#include "platform/media/sample_buffer.h"
#include "tests/libcore/media/decoder/decoder_fixtures.h"
#include "tests/support/frame_compare.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using core::media::CMSampleBufferWrapper;
using core::media::ImageSample;
using core::media::PixelFormat;
using core::media::RawFrameSample;
using core::media::decoder::HwJpegDecoder;
using decoder_test::Receiver;
using decoder_test::runFfmpeg;
namespace media = platform::media;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// The pictures of a motion JPEG stream: each starts with a start-of-image marker followed by another marker.
std::vector<QByteArray> splitPictures(QByteArray const& stream)
{
    std::vector<int> starts;
    for (int i = 0; i + 2 < stream.size(); ++i) {
        if (std::uint8_t(stream[i]) == 0xff && std::uint8_t(stream[i + 1]) == 0xd8 &&
            std::uint8_t(stream[i + 2]) == 0xff) {
            starts.push_back(i);
        }
    }
    std::vector<QByteArray> pictures;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        int const end = i + 1 < starts.size() ? starts[i + 1] : stream.size();
        pictures.push_back(stream.mid(starts[i], end - starts[i]));
    }
    return pictures;
}

QByteArray jpegPictures(int frames, QString const& pixelFormat, int width = kWidth, int height = kHeight)
{
    return runFfmpeg({"-f", "lavfi", "-i", QStringLiteral("testsrc=size=%1x%2").arg(width).arg(height), "-frames:v",
                      QString::number(frames), "-pix_fmt", pixelFormat, "-c:v", "mjpeg", "-f", "mjpeg", "-"});
}

// ffmpeg's own decode of the pictures, in its rawvideo layout.
QByteArray ffmpegDecode(QByteArray const& pictures, QString const& pixelFormat)
{
    return runFfmpeg({"-f", "mjpeg", "-i", "-", "-f", "rawvideo", "-pix_fmt", pixelFormat, "-"}, pictures);
}

// A camera sample over a copy of the picture, as the capture layer hands motion JPEG over.
std::shared_ptr<CMSampleBufferWrapper> jpegSample(QByteArray const& picture, std::int64_t milliseconds,
                                                  int width = kWidth, int height = kHeight)
{
    auto bytes = media::Ref<media::BlockBuffer>::adopt(media::BlockBuffer::create(std::size_t(picture.size())));
    std::memcpy(bytes->dataPointer(0, nullptr), picture.constData(), std::size_t(picture.size()));
    auto sample = media::Ref<media::SampleBuffer>::adopt(media::SampleBuffer::createForBlockBuffer(
        bytes.get(), {media::codec_format::JPEGOpenDML, width, height}, media::MediaTime::make(milliseconds, 1000)));
    return std::make_shared<CMSampleBufferWrapper>(sample.get());
}

// The bytes in a buffer from malloc, which the decoder takes over.
unsigned char* mallocCopy(QByteArray const& bytes)
{
    auto* copy = static_cast<unsigned char*>(std::malloc(std::size_t(bytes.size())));
    std::memcpy(copy, bytes.constData(), std::size_t(bytes.size()));
    return copy;
}

std::shared_ptr<ImageSample> jpegImageOf(decoder_test::DecodedFrame const& frame)
{
    return std::dynamic_pointer_cast<ImageSample>(frame.sample);
}

std::vector<std::int64_t> startTimes(std::vector<decoder_test::DecodedFrame> const& frames)
{
    std::vector<std::int64_t> times;
    for (auto const& frame : frames) {
        times.push_back(frame.sample->startTime().count());
    }
    return times;
}

class HwJpegDecoderTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Full chroma, so that the comparison is not one of two ways to upsample it.
        s_stream = new QByteArray(jpegPictures(3, "yuvj444p"));
        s_reference = new QByteArray(ffmpegDecode(*s_stream, "bgra"));
    }
    static void TearDownTestSuite()
    {
        delete s_stream;
        delete s_reference;
    }

    static QByteArray* s_stream;
    static QByteArray* s_reference;
};

QByteArray* HwJpegDecoderTest::s_stream = nullptr;
QByteArray* HwJpegDecoderTest::s_reference = nullptr;

} // namespace

TEST_F(HwJpegDecoderTest, DecodesFfmpegPicturesCloseToFfmpegsOwnDecode)
{
    auto const pictures = splitPictures(*s_stream);
    ASSERT_EQ(pictures.size(), 3u);
    int const frameBytes = kWidth * kHeight * 4;
    ASSERT_EQ(s_reference->size(), 3 * frameBytes);

    Receiver receiver;
    {
        HwJpegDecoder decoder(&receiver, false);
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            decoder.decompress(jpegSample(pictures[i], 1000 + std::int64_t(i) * 40), 0ms);
            // One at a time, so that none is dropped for want of room.
            ASSERT_TRUE(receiver.waitForFrames(i + 1));
        }
    }
    auto const frames = receiver.frames();
    ASSERT_EQ(frames.size(), 3u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        auto const frame = jpegImageOf(frames[i]);
        ASSERT_TRUE(frame);
        QImage const& image = frame->image();
        ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
        EXPECT_EQ(frame->format(), PixelFormat::ARGB32);
        EXPECT_EQ(frame->startTime(), std::chrono::milliseconds(1000 + std::int64_t(i) * 40));

        test_support::PlaneView actual{image.constBits(), int(image.bytesPerLine()), kWidth * 4, kHeight};
        auto const expected = test_support::packedPlane(*s_reference, kWidth * 4, kHeight, int(i) * frameBytes);
        // Both decode the same coefficients; their inverse transforms, chroma upsampling and YCbCr matrices round
        // differently, by a few levels at most (3 measured).
        EXPECT_TRUE(test_support::planesMatch(actual, expected, "BGRA", {4, 4, 4, 0}));
    }
    // Decoded on the decoder's thread, one thread for all.
    EXPECT_NE(frames.front().thread, std::this_thread::get_id());
    EXPECT_TRUE(std::all_of(frames.begin(), frames.end(),
                            [&](decoder_test::DecodedFrame const& frame) { return frame.thread == frames[0].thread; }));
}

// The layout of the frames by the first picture's layout and the keep-native-layout flag, each plane against
// ffmpeg's decode of the same picture. Pictures come as bytes, which the decoder takes over.
TEST(HwJpegDecoderLayoutTest, KeepsThePicturesOwnLayoutWhereAsked)
{
    struct Case
    {
        char const* what;
        QString jpegFormat;
        bool keepNativeLayout;
        std::uint32_t platformFormat;
        PixelFormat parsed;
        bool raw;
    } const cases[] = {
        {"4:2:0 kept", "yuvj420p", true, media::pixel_format::I420, PixelFormat::I420, true},
        {"4:2:2 kept, packed as UYVY", "yuvj422p", true, media::pixel_format::UYVY, PixelFormat::YV16, true},
        {"grey has no YUV layout: BGRA", "gray", true, media::pixel_format::BGRA, PixelFormat::Unknown, false},
        {"4:4:4 has no frame layout here: BGRA", "yuvj444p", true, media::pixel_format::BGRA, PixelFormat::Unknown,
         false},
        {"4:2:0 without the flag: BGRA", "yuvj420p", false, media::pixel_format::BGRA, PixelFormat::I420, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray const picture = jpegPictures(1, c.jpegFormat);
        core::media::decoder::JPEGHeaderParser parser;
        QByteArray parsed = picture;
        EXPECT_EQ(parser.parsePixelFormat(reinterpret_cast<unsigned char*>(parsed.data()), parsed.size()), c.parsed);
        EXPECT_EQ(parser.parseDimensions(reinterpret_cast<unsigned char*>(parsed.data()), parsed.size()),
                  QSize(kWidth, kHeight));

        Receiver receiver;
        HwJpegDecoder decoder(&receiver, c.keepNativeLayout);
        EXPECT_TRUE(decoder.takesBufferOwnership());
        EXPECT_EQ(decoder.codec(), core::media::Codec::JPEG);
        decoder.decompress(mallocCopy(picture), unsigned(picture.size()), 777);
        ASSERT_TRUE(receiver.waitForFrames(1));
        EXPECT_EQ(decoder.outputPixelFormat(), c.platformFormat);
        auto const frame = receiver.frames().front().sample;
        EXPECT_EQ(frame->size(), QSize(kWidth, kHeight));
        EXPECT_EQ(frame->startTime().count(), 0) << "frames from bytes carry no time";
        EXPECT_EQ(frame->format(), core::media::macPixelFormatToPixelFormat(int(c.platformFormat)));

        if (!c.raw) {
            auto const image = std::dynamic_pointer_cast<ImageSample>(frame);
            ASSERT_TRUE(image);
            // For halved chroma: interpolated at every pixel, as TurboJPEG's smooth upsampling does.
            QByteArray const reference =
                c.parsed == PixelFormat::I420
                    ? runFfmpeg({"-f", "mjpeg", "-i", "-", "-sws_flags", "bilinear+full_chroma_int+accurate_rnd", "-f",
                                 "rawvideo", "-pix_fmt", "bgra", "-"},
                                picture)
                    : ffmpegDecode(picture, "bgra");
            test_support::PlaneView actual{image->image().constBits(), int(image->image().bytesPerLine()), kWidth * 4,
                                           kHeight};
            auto const expected = test_support::packedPlane(reference, kWidth * 4, kHeight);
            if (c.parsed == PixelFormat::I420) {
                // The two place the halved chroma samples a little differently: colour edges differ, the rest stays
                // within a few levels (2.7% of the bytes beyond 4 measured).
                auto const difference = test_support::compareBytes(actual, expected, {4, 4, 4, 0});
                EXPECT_LT(difference.beyondTolerance, kWidth * kHeight * 4 / 25) << test_support::describe(difference);
            } else {
                EXPECT_TRUE(test_support::planesMatch(actual, expected, "BGRA", {4, 4, 4, 0}));
            }
            continue;
        }
        auto const rawFrame = std::dynamic_pointer_cast<RawFrameSample>(frame);
        ASSERT_TRUE(rawFrame);
        auto const native = rawFrame->nativeSample();
        ASSERT_TRUE(native);
        QByteArray const reference = ffmpegDecode(picture, c.jpegFormat);
        int const luma = kWidth * kHeight;
        if (c.platformFormat == media::pixel_format::I420) {
            ASSERT_EQ(native->planeCount(), 3u);
            ASSERT_EQ(reference.size(), luma * 3 / 2);
            int offset = 0;
            for (int plane = 0; plane < 3; ++plane) {
                core::media::Plane const p = native->plane(plane);
                int const width = plane == 0 ? kWidth : kWidth / 2;
                int const height = plane == 0 ? kHeight : kHeight / 2;
                ASSERT_EQ(int(p.width), width);
                ASSERT_EQ(int(p.height), height);
                test_support::PlaneView actual{p.data, int(p.bytesPerRow), width, height};
                EXPECT_TRUE(test_support::planesMatch(
                    actual, test_support::packedPlane(reference, width, height, offset), "Y", {3}))
                    << "plane " << plane;
                offset += width * height;
            }
        } else {
            // ffmpeg's planes Y, U, V at 4:2:2, packed the way the frame holds them: U Y0 V Y1.
            ASSERT_EQ(reference.size(), luma * 2);
            QByteArray packed(luma * 2, '\0');
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth / 2; ++x) {
                    char* group = packed.data() + (y * kWidth + x * 2) * 2;
                    group[0] = reference[luma + y * kWidth / 2 + x];
                    group[1] = reference[y * kWidth + x * 2];
                    group[2] = reference[luma + luma / 2 + y * kWidth / 2 + x];
                    group[3] = reference[y * kWidth + x * 2 + 1];
                }
            }
            test_support::PlaneView actual{native->buffer(), native->stride(0), kWidth * 2, kHeight};
            EXPECT_TRUE(
                test_support::planesMatch(actual, test_support::packedPlane(packed, kWidth * 2, kHeight), "UYVY", {3}));
        }
    }
}

// The first picture fixes the layout; a later picture of another layout is converted into it, and a session is
// made once: in software, the only decoder there is.
TEST(HwJpegDecoderLayoutTest, LaterPicturesTakeTheFirstLayoutAndOneSoftwareSession)
{
    QByteArray const first = jpegPictures(1, "yuvj420p");
    QByteArray const other = jpegPictures(1, "yuvj422p");
    QByteArray const grey = jpegPictures(1, "gray");
    std::vector<std::shared_ptr<core::media::IVideoSample>> frames;
    auto const records = test_support::recordsLoggedBy([&] {
        Receiver receiver;
        HwJpegDecoder decoder(&receiver, true);
        decoder.decompress(mallocCopy(first), unsigned(first.size()), 0);
        ASSERT_TRUE(receiver.waitForFrames(1));
        decoder.decompress(mallocCopy(other), unsigned(other.size()), 0);
        ASSERT_TRUE(receiver.waitForFrames(2));
        decoder.decompress(mallocCopy(grey), unsigned(grey.size()), 0);
        ASSERT_TRUE(receiver.waitForFrames(3));
        for (auto const& frame : receiver.frames()) {
            frames.push_back(frame.sample);
        }
    });
    ASSERT_EQ(frames.size(), 3u);
    QByteArray const reference = ffmpegDecode(other, "yuvj422p");
    for (auto const& frame : frames) {
        EXPECT_EQ(frame->format(), PixelFormat::I420);
        ASSERT_TRUE(std::dynamic_pointer_cast<RawFrameSample>(frame));
    }
    // The 4:2:2 picture through BGRA into 4:2:0: its luma stays close to ffmpeg's (a limited-range matrix on the
    // way, so only roughly).
    auto const native = std::dynamic_pointer_cast<RawFrameSample>(frames[1])->nativeSample();
    core::media::Plane const luma = native->plane(0);
    int matching = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            int const expected = std::uint8_t(reference[y * kWidth + x]) * 219 / 255 + 16;
            matching += std::abs(int(luma.data[y * luma.bytesPerRow + x]) - expected) <= 6 ? 1 : 0;
        }
    }
    EXPECT_GT(matching, kWidth * kHeight * 95 / 100);

    int software = 0;
    int hardware = 0;
    for (auto const& record : records) {
        if (record.module == "camera") {
            software += record.text == "Create decoder [software]" ? 1 : 0;
            hardware += record.text == "Create decoder [hardware]" ? 1 : 0;
        }
    }
    EXPECT_EQ(software, 1);
    EXPECT_EQ(hardware, 0);
}

TEST_F(HwJpegDecoderTest, DelayShiftsBothTimestamps)
{
    auto const pictures = splitPictures(*s_stream);
    Receiver receiver;
    HwJpegDecoder decoder(&receiver, true);
    struct Case
    {
        std::chrono::milliseconds delay;
        std::int64_t start;
        std::int64_t end;
    };
    Case const cases[] = {{0ms, 5000, 5033}, {300ms, 5300, 5333}, {-20ms, 4980, 5013}, {1500ms, 6500, 6533}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto sample = jpegSample(pictures[0], 5000);
        sample->setEndTime(5033ms);
        decoder.decompress(sample, cases[i].delay);
        ASSERT_TRUE(receiver.waitForFrames(i + 1));
        auto const frame = receiver.frames().back().sample;
        EXPECT_EQ(frame->startTime().count(), cases[i].start) << cases[i].delay.count();
        EXPECT_EQ(frame->endTime().count(), cases[i].end) << cases[i].delay.count();
    }
}

TEST_F(HwJpegDecoderTest, BadPicturesAreReportedAndLogged)
{
    auto const pictures = splitPictures(*s_stream);
    std::vector<int> errors;
    std::size_t decoded = 0;
    auto const records = test_support::recordsLoggedBy([&] {
        Receiver receiver;
        {
            HwJpegDecoder decoder(&receiver, false);
            decoder.decompress(jpegSample(QByteArray("not a picture at all"), 1), 0ms);
            ASSERT_TRUE(receiver.waitForErrors(1));
            // Cut short inside the first scan: no picture can come of it.
            decoder.decompress(jpegSample(pictures[0].left(100), 2), 0ms);
            ASSERT_TRUE(receiver.waitForErrors(2));
            // A header that claims 60000 x 60000 pixels over a few kilobytes: refused before any memory is taken.
            QByteArray huge = pictures[0];
            int const frame = huge.indexOf(QByteArray("\xff\xc0", 2));
            ASSERT_GT(frame, 0);
            for (int at : {frame + 5, frame + 7}) {
                huge[at] = char(0xea);
                huge[at + 1] = char(0x60);
            }
            decoder.decompress(jpegSample(huge, 3), 0ms);
            ASSERT_TRUE(receiver.waitForErrors(3));
            // Bytes that are no JPEG make no sample at all: nothing is reported.
            QByteArray const garbage(64, 'x');
            decoder.decompress(mallocCopy(garbage), unsigned(garbage.size()), 0);
            // The decoder goes on with good pictures after bad ones.
            decoder.decompress(jpegSample(pictures[1], 3), 0ms);
            ASSERT_TRUE(receiver.waitForFrames(1));
        }
        errors = receiver.errors();
        decoded = receiver.frames().size();
    });
    EXPECT_EQ(errors, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(decoded, 1u);
    int logged = 0;
    bool initLogged = false;
    bool tooLarge = false;
    for (auto const& record : records) {
        if (record.module == "camera") {
            logged += record.text.find("MJPEG Decoder: failed to decode frame") == 0 ? 1 : 0;
            tooLarge = tooLarge || record.text.find("60000 x 60000 picture is too large") != std::string::npos;
            initLogged = initLogged || record.text == "Init HW Jpeg Decoder";
        }
    }
    EXPECT_EQ(logged, 3);
    EXPECT_TRUE(tooLarge);
    EXPECT_TRUE(initLogged);
}

TEST_F(HwJpegDecoderTest, FallingBehindDropsTheOldestWaitingFrames)
{
    auto const pictures = splitPictures(*s_stream);
    Receiver receiver;
    HwJpegDecoder decoder(&receiver, false);
    receiver.hold();
    decoder.decompress(jpegSample(pictures[0], 0), 0ms);
    ASSERT_TRUE(receiver.waitEntered()) << "the first frame is in the callback";
    // While the worker is held, six more come; only the newest two can wait.
    for (int i = 1; i <= 6; ++i) {
        decoder.decompress(jpegSample(pictures[std::size_t(i) % 3], i), 0ms);
    }
    receiver.letGo();
    ASSERT_TRUE(receiver.waitForFrames(3));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(startTimes(receiver.frames()), (std::vector<std::int64_t>{0, 5, 6}));
    EXPECT_EQ(HwJpegDecoder::maximalPendingFrames, 2);
}

TEST_F(HwJpegDecoderTest, DestructionWaitsForTheWorkerAndDropsWhatWaits)
{
    auto const pictures = splitPictures(*s_stream);
    Receiver receiver;
    std::size_t delivered = 0;
    std::thread release;
    {
        HwJpegDecoder decoder(&receiver, false);
        receiver.hold();
        decoder.decompress(jpegSample(pictures[0], 0), 0ms);
        ASSERT_TRUE(receiver.waitEntered());
        decoder.decompress(jpegSample(pictures[1], 1), 0ms);
        decoder.decompress(jpegSample(pictures[2], 2), 0ms);
        release = std::thread([&receiver] {
            std::this_thread::sleep_for(50ms);
            receiver.letGo();
        });
        // The destructor must wait for the callback that is running, and start no other.
    }
    release.join();
    delivered = receiver.frames().size();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(receiver.frames().size(), delivered);
    EXPECT_EQ(delivered, 1u);
}

namespace {

// Counts what the decoder reports and lets every frame go at once, as a camera's consumer that is done with it.
class ReleasingReceiver : public core::media::decoder::Callback
{
public:
    void videoDecoded(std::shared_ptr<core::media::IVideoSample> const& sample) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_frames;
            m_lastSize = sample->size();
        }
        m_changed.notify_all();
    }
    void onError(int code) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_errors.push_back(code);
        }
        m_changed.notify_all();
    }
    // Waits until frames and errors reach the counts; false after 20 seconds.
    bool waitFor(int frames, std::size_t errors)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, 20s, [&] { return m_frames >= frames && m_errors.size() >= errors; });
    }
    int frames()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }
    std::vector<int> errors()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_errors;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_frames = 0;
    QSize m_lastSize;
    std::vector<int> m_errors;
};

// The decoding thread lets its own reference to a frame go just after the callback returned, with nothing to wait
// on: whether all the pool's buffers are back is looked at again until they are, for up to five seconds.
bool allBuffersBack(media::PixelBufferPool const& pool)
{
    auto const deadline = std::chrono::steady_clock::now() + 5s;
    while (pool.freeBufferCount() != pool.bufferCount()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The picture with the frame header's height and width replaced.
QByteArray withClaimedSize(QByteArray picture, int width, int height)
{
    int const frame = picture.indexOf(QByteArray("\xff\xc0", 2));
    if (frame < 0) {
        return {};
    }
    picture[frame + 5] = char(height >> 8);
    picture[frame + 6] = char(height & 0xff);
    picture[frame + 7] = char(width >> 8);
    picture[frame + 8] = char(width & 0xff);
    return picture;
}

} // namespace

// Frames come from the decoder's pool: a steady stream whose frames are let go reuses one buffer, and a picture the
// decoder refuses, after or before it took a buffer, gives that buffer back and leaves the camera's pool in place,
// also when it claims another size than the camera's.
TEST_F(HwJpegDecoderTest, RefusedPicturesGiveTheirBufferBackToThePool)
{
    auto const pictures = splitPictures(*s_stream);
    ASSERT_EQ(pictures.size(), 3u);
    ReleasingReceiver receiver;
    HwJpegDecoder decoder(&receiver, false);
    EXPECT_EQ(decoder.framePool(), nullptr) << "a pool before any picture decoded";
    for (int i = 0; i < 6; ++i) {
        decoder.decompress(jpegSample(pictures[std::size_t(i) % 3], i), 0ms);
        ASSERT_TRUE(receiver.waitFor(i + 1, 0));
    }
    std::shared_ptr<media::PixelBufferPool> const pool = decoder.framePool();
    ASSERT_TRUE(pool);
    EXPECT_EQ(QSize(pool->width(), pool->height()), QSize(kWidth, kHeight));
    EXPECT_EQ(pool->pixelFormat(), media::pixel_format::BGRA);
    // Each frame went before the next was decoded: one buffer served them all.
    EXPECT_TRUE(allBuffersBack(*pool));
    EXPECT_EQ(pool->bufferCount(), 1u);
    EXPECT_EQ(pool->freeBufferCount(), 1u);

    QByteArray const good = pictures[0];
    int const scan = good.indexOf(QByteArray("\xff\xda", 2));
    ASSERT_GT(scan, 0);
    // Damage a camera sends: TurboJPEG refuses some pictures, and makes a frame of others with a warning.
    struct Case
    {
        char const* what;
        QByteArray picture;
        bool refused;
    } const cases[] = {
        {"cut short before the scan", good.left(scan), true},
        {"cut short a few bytes into the scan", good.left(scan + 20), false},
        {"a header claiming 60000 x 60000 over a small picture", withClaimedSize(good, 60000, 60000), true},
        {"a header claiming 640 x 480 over a short 320 x 240 scan", withClaimedSize(good, 640, 480).left(scan + 400),
         false},
        {"a header claiming 640 x 480 and no scan", withClaimedSize(good, 640, 480).left(scan), true},
        {"a start-of-image marker and garbage", QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(500, '\x5a'), true},
        {"garbage after a whole header", good.left(scan + 14) + QByteArray(2000, '\xff'), false},
    };
    std::size_t errors = 0;
    int frames = receiver.frames();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.picture.isEmpty());
        std::shared_ptr<media::PixelBufferPool> const before = decoder.framePool();
        decoder.decompress(jpegSample(c.picture, 100), 0ms);
        errors += c.refused ? 1 : 0;
        frames += c.refused ? 0 : 1;
        ASSERT_TRUE(receiver.waitFor(frames, errors));
        EXPECT_EQ(receiver.errors(), std::vector<int>(errors, 1));
        EXPECT_EQ(receiver.frames(), frames);
        if (c.refused) {
            EXPECT_EQ(decoder.framePool(), before) << "a refused picture replaced the pool";
        }
        // The good picture after the damaged one decodes, from a pool of its size whose buffers are all back.
        decoder.decompress(jpegSample(good, 200), 0ms);
        ++frames;
        ASSERT_TRUE(receiver.waitFor(frames, errors));
        EXPECT_EQ(receiver.frames(), frames) << "the good picture after the damaged one was refused";
        std::shared_ptr<media::PixelBufferPool> const after = decoder.framePool();
        ASSERT_TRUE(after);
        EXPECT_EQ(QSize(after->width(), after->height()), QSize(kWidth, kHeight));
        EXPECT_TRUE(allBuffersBack(*after));
        EXPECT_EQ(after->bufferCount(), 1u);
        if (c.refused) {
            EXPECT_EQ(after, before) << "the camera's pool was not kept";
        }
    }
}
