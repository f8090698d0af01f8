// The camera's motion JPEG decoder: pictures ffmpeg made decode to what ffmpeg itself decodes them to, on the
// decoder's own thread, with the delay added to the timestamps; bad pictures are reported and logged; a decoder
// that falls behind drops the oldest waiting frames; destruction waits for the worker.

#include "libcore/media/cm_sample_buffer_wrapper.h"
#include "libcore/media/decoder/callback.h"
#include "libcore/media/decoder/hw_jpeg_decoder.h"
#include "libcore/media/image_sample.h"
#include "platform/media/block_buffer.h"
#include "platform/media/sample_buffer.h"
#include "tests/support/ffmpeg_frames.h"
#include "tests/support/frame_compare.h"
#include "tests/support/log_capture.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using core::media::CMSampleBufferWrapper;
using core::media::ImageSample;
using core::media::decoder::HwJpegDecoder;
namespace media = platform::media;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

QByteArray runFfmpeg(QStringList const& arguments, QByteArray const& input = {})
{
    QProcess ffmpeg;
    ffmpeg.start(test_support::ffmpegProgram(), QStringList{"-v", "error", "-nostdin"} + arguments);
    if (!ffmpeg.waitForStarted(10000)) {
        throw std::runtime_error("ffmpeg does not start");
    }
    if (!input.isEmpty()) {
        ffmpeg.write(input);
    }
    ffmpeg.closeWriteChannel();
    if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0) {
        throw std::runtime_error("ffmpeg failed: " + ffmpeg.readAllStandardError().toStdString());
    }
    return ffmpeg.readAllStandardOutput();
}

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

// Collects decoded frames and errors; can hold the decoder's thread inside the callback.
class Receiver : public core::media::decoder::Callback
{
public:
    void videoDecoded(std::shared_ptr<core::media::IVideoSample> const& sample) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_threads.push_back(std::this_thread::get_id());
        m_frames.push_back(std::dynamic_pointer_cast<ImageSample>(sample));
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_holding; });
    }
    void onError(int code) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_errors.push_back(code);
        m_changed.notify_all();
    }

    bool waitFor(std::size_t frames, std::size_t errors = 0, std::chrono::milliseconds timeout = 20s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout,
                                  [&] { return m_frames.size() >= frames && m_errors.size() >= errors; });
    }
    void hold()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_holding = true;
        m_entered = false;
    }
    bool waitEntered()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, 20s, [&] { return m_entered; });
    }
    void letGo()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_holding = false;
        m_changed.notify_all();
    }

    std::vector<std::shared_ptr<ImageSample>> frames()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }
    std::vector<int> errors()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_errors;
    }
    std::vector<std::thread::id> threads()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    bool m_entered = false;
    std::vector<std::shared_ptr<ImageSample>> m_frames;
    std::vector<int> m_errors;
    std::vector<std::thread::id> m_threads;
};

class HwJpegDecoderTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_stream = new QByteArray(runFfmpeg(
            {"-f", "lavfi", "-i", "testsrc=size=320x240", "-frames:v", "3", "-c:v", "mjpeg", "-f", "mjpeg", "-"}));
        s_reference =
            new QByteArray(runFfmpeg({"-f", "mjpeg", "-i", "-", "-f", "rawvideo", "-pix_fmt", "bgra", "-"}, *s_stream));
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
            ASSERT_TRUE(receiver.waitFor(i + 1));
        }
    }
    auto const frames = receiver.frames();
    ASSERT_EQ(frames.size(), 3u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        ASSERT_TRUE(frames[i]);
        QImage const& image = frames[i]->image();
        ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
        EXPECT_EQ(image.format(), QImage::Format_ARGB32);
        EXPECT_EQ(frames[i]->startTime(), std::chrono::milliseconds(1000 + std::int64_t(i) * 40));

        test_support::PlaneView actual{image.constBits(), int(image.bytesPerLine()), kWidth * 4, kHeight};
        auto const expected = test_support::packedPlane(*s_reference, kWidth * 4, kHeight, int(i) * frameBytes);
        // Both decode the same coefficients; their inverse transforms, chroma upsampling and YCbCr matrices round
        // differently, by a few levels at most (3 measured).
        EXPECT_TRUE(test_support::planesMatch(actual, expected, "BGRA", {4, 4, 4, 0}));
        RecordProperty("difference" + std::to_string(i),
                       test_support::describe(test_support::compareBytes(actual, expected, {0})));
    }
    // Decoded on the decoder's thread, one thread for all.
    auto const threads = receiver.threads();
    EXPECT_NE(threads.front(), std::this_thread::get_id());
    EXPECT_EQ(std::count(threads.begin(), threads.end(), threads.front()), 3);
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
    Case const cases[] = {{0ms, 5000, 5033}, {300ms, 5300, 5333}, {-20ms, 4980, 5013}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto sample = jpegSample(pictures[0], 5000);
        sample->setEndTime(5033ms);
        decoder.decompress(sample, cases[i].delay);
        ASSERT_TRUE(receiver.waitFor(i + 1));
        auto const frame = receiver.frames().back();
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
            ASSERT_TRUE(receiver.waitFor(0, 1));
            // Cut short inside the first scan: no picture can come of it.
            decoder.decompress(jpegSample(pictures[0].left(100), 2), 0ms);
            ASSERT_TRUE(receiver.waitFor(0, 2));
            // The decoder goes on with good pictures after bad ones.
            decoder.decompress(jpegSample(pictures[1], 3), 0ms);
            ASSERT_TRUE(receiver.waitFor(1, 2));
        }
        errors = receiver.errors();
        decoded = receiver.frames().size();
    });
    EXPECT_EQ(errors, (std::vector<int>{1, 1}));
    EXPECT_EQ(decoded, 1u);
    int logged = 0;
    bool initLogged = false;
    for (auto const& record : records) {
        if (record.module == "jpeg_decoder") {
            logged += record.text.find("JPEG") != std::string::npos ? 1 : 0;
            initLogged = initLogged || record.text == "Init HW Jpeg Decoder";
        }
    }
    EXPECT_GE(logged, 2);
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
    ASSERT_TRUE(receiver.waitFor(3));
    std::this_thread::sleep_for(100ms);
    std::vector<std::int64_t> times;
    for (auto const& frame : receiver.frames()) {
        times.push_back(frame->startTime().count());
    }
    EXPECT_EQ(times, (std::vector<std::int64_t>{0, 5, 6}));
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
