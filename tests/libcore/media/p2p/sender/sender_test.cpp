// The sender with a target of the test's own: what it sends and in which order, the records it fills, the queue
// limits while the target is busy, and starting and stopping.

#include "libcore/media/p2p/sender.h"

#include "libcore/media/image_sample.h"
#include "libcore/media/p2p/i_media_sender.h"
#include "libcore/media/p2p/video_stream_adapter.h"
#include "tests/support/test_main.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

using core::media::ImageSample;
using core::media::p2p::Sender;

namespace {

constexpr auto SenderPatience = std::chrono::seconds(20);

struct SentPicture
{
    std::int64_t timestampNs;
    int width;
    int height;
    int byteCount;
    int format;
    std::vector<std::uint8_t> pixels;
};

struct SentSound
{
    std::vector<std::int16_t> samples;
    unsigned frames;
    unsigned channels;
    unsigned rate;
    unsigned reserved;
};

// Keeps what it is sent; while held, its first call waits until it is let go, so that the sender's queues fill.
class RecordingTarget : public core::media::p2p::IMediaSender
{
public:
    void sendVideo(PocketStageVideoFrame const* frame) override
    {
        SentPicture picture{frame->timestampNs, frame->width, frame->height, frame->byteCount, frame->format, {}};
        picture.pixels.assign(frame->pixels, frame->pixels + frame->byteCount);
        note([&] { pictures.push_back(std::move(picture)); });
    }
    void sendAudio(PocketStageAudioFrame const* frame) override
    {
        SentSound sound{{}, frame->samplesPerChannel, frame->channels, frame->sampleRate, frame->reserved};
        sound.samples.assign(frame->samples, frame->samples + frame->samplesPerChannel * frame->channels);
        note([&] { sounds.push_back(std::move(sound)); });
    }

    void hold()
    {
        std::lock_guard<std::mutex> lock(mutex);
        held = true;
    }
    void letGo()
    {
        std::lock_guard<std::mutex> lock(mutex);
        held = false;
        changed.notify_all();
    }
    template <typename Condition> bool waitFor(Condition condition)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, SenderPatience, condition);
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    int calls = 0;
    std::vector<SentPicture> pictures;
    std::vector<SentSound> sounds;

private:
    template <typename Change> void note(Change&& change)
    {
        std::unique_lock<std::mutex> lock(mutex);
        ++calls;
        changed.notify_all();
        changed.wait(lock, [&] { return !held; });
        change();
        changed.notify_all();
    }
};

std::shared_ptr<ImageSample> picture(long long milliseconds, QSize size = {8, 4}, QRgb colour = qRgb(10, 20, 30))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    auto frame = std::make_shared<ImageSample>(image);
    frame->m_startTime = std::chrono::milliseconds(milliseconds);
    return frame;
}

// A block of frames frames whose every value is value.
std::vector<float> block(unsigned frames, float value)
{
    return std::vector<float>(std::size_t(frames) * 2, value);
}

} // namespace

TEST(P2pSender, SendsPicturesAsBgraRecordsWithTheirTimeInNanoseconds)
{
    RecordingTarget target;
    Sender sender(&target);
    ASSERT_TRUE(sender.start());
    sender.sendVideoFrame(picture(1234, {8, 4}, qRgba(10, 20, 30, 255)));
    ASSERT_TRUE(target.waitFor([&] { return target.pictures.size() == 1; }));
    SentPicture const& sent = target.pictures.front();
    EXPECT_EQ(sent.timestampNs, 1234 * 1000000LL);
    EXPECT_EQ(sent.width, 8);
    EXPECT_EQ(sent.height, 4);
    EXPECT_EQ(sent.byteCount, 8 * 4 * 4);
    EXPECT_EQ(sent.format, int(PocketStageVideoFormatBGRA));
    EXPECT_EQ(std::vector<std::uint8_t>(sent.pixels.begin(), sent.pixels.begin() + 4),
              (std::vector<std::uint8_t>{30, 20, 10, 255}));
}

// Rows padded beyond the picture's width (a view of a capture buffer) go packed, as the transport reads them; a
// picture of another layout is not sent at all.
TEST(P2pSender, SendsPaddedRowsPackedAndNoOtherLayout)
{
    int const width = 5;
    int const height = 3;
    int const stride = 32;
    std::vector<std::uint8_t> bytes(std::size_t(stride) * height, 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                bytes[std::size_t(y) * stride + x * 4 + c] = std::uint8_t(y * 40 + x * 4 + c);
    auto padded = std::make_shared<ImageSample>(QImage(bytes.data(), width, height, stride, QImage::Format_ARGB32));
    padded->m_startTime = std::chrono::milliseconds(2000);
    auto other = std::make_shared<ImageSample>(QImage(width, height, QImage::Format_RGB888));
    other->m_startTime = std::chrono::milliseconds(1000);

    RecordingTarget target;
    Sender sender(&target);
    ASSERT_TRUE(sender.start());
    sender.sendVideoFrame(other);
    sender.sendVideoFrame(padded);
    ASSERT_TRUE(target.waitFor([&] { return !target.pictures.empty(); }));
    sender.stop();
    ASSERT_EQ(target.pictures.size(), 1u);
    SentPicture const& sent = target.pictures.front();
    EXPECT_EQ(sent.timestampNs, 2000 * 1000000LL);
    ASSERT_EQ(sent.byteCount, width * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 4; ++x)
            ASSERT_EQ(sent.pixels[std::size_t(y) * width * 4 + x], std::uint8_t(y * 40 + x)) << y << ", " << x;
}

TEST(P2pSender, SendsSoundAs16BitStereoAt44100)
{
    RecordingTarget target;
    Sender sender(&target);
    ASSERT_TRUE(sender.start());
    std::vector<float> values{0.5f, -0.5f, 1.5f, -1.0f, 0.0f, 1.0f};
    sender.sendAudioFrame(values.data(), 3);
    // The sender copied the block: what the caller does with its buffer afterwards is not sent.
    std::fill(values.begin(), values.end(), 0.25f);
    ASSERT_TRUE(target.waitFor([&] { return target.sounds.size() == 1; }));
    SentSound const& sent = target.sounds.front();
    EXPECT_EQ(sent.samples, (std::vector<std::int16_t>{16383, -16383, 32767, -32767, 0, 32767}));
    EXPECT_EQ(sent.frames, 3u);
    EXPECT_EQ(sent.channels, 2u);
    EXPECT_EQ(sent.rate, 44100u);
    EXPECT_EQ(sent.reserved, 0u);
}

// While the target is busy with a picture, 2 pictures and 10 sound blocks wait; what comes then is dropped. Once it
// is free, the waiting pictures go first and then the sound, each in the order it came.
TEST(P2pSender, DropsWhatComesWhileItsQueuesAreFull)
{
    RecordingTarget target;
    Sender sender(&target);
    ASSERT_TRUE(sender.start());
    target.hold();
    sender.sendVideoFrame(picture(1000));
    ASSERT_TRUE(target.waitFor([&] { return target.calls == 1; })) << "the first picture was not sent";
    for (long long ms : {1100, 1200, 1300, 1400})
        sender.sendVideoFrame(picture(ms));
    for (int i = 1; i <= 12; ++i)
        sender.sendAudioFrame(block(4, float(i) / 100).data(), 4);
    target.letGo();
    ASSERT_TRUE(target.waitFor([&] { return target.pictures.size() == 3 && target.sounds.size() == 10; }));
    sender.stop();

    std::vector<std::int64_t> times;
    for (SentPicture const& sent : target.pictures)
        times.push_back(sent.timestampNs / 1000000);
    EXPECT_EQ(times, (std::vector<std::int64_t>{1000, 1100, 1200}));
    std::vector<std::int16_t> firsts;
    for (SentSound const& sent : target.sounds)
        firsts.push_back(sent.samples.front());
    std::vector<std::int16_t> expected;
    for (int i = 1; i <= 10; ++i)
        expected.push_back(std::int16_t(float(i) / 100 * 32767));
    EXPECT_EQ(firsts, expected);
    EXPECT_EQ(target.calls, 13);
}

// The sender's rules on the way: pictures too close for the rate dropped, larger ones scaled into the maximum.
TEST(P2pSender, SendsAtTheRateAndWithinTheSizeItWasGiven)
{
    RecordingTarget target;
    Sender sender(&target);
    sender.setMandatoryVideoMaxResolution({1280, 720});
    sender.setVideoFPSLimit(10);
    EXPECT_EQ(sender.adapter().targetFPS(), 10);
    ASSERT_TRUE(sender.start());
    sender.sendVideoFrame(picture(1000, {1920, 1080}));
    sender.sendVideoFrame(picture(1050, {1920, 1080}));
    sender.sendVideoFrame(picture(1100, {640, 480}));
    ASSERT_TRUE(target.waitFor([&] { return target.pictures.size() == 2; }));
    sender.stop();
    ASSERT_EQ(target.pictures.size(), 2u);
    EXPECT_EQ(target.pictures[0].timestampNs / 1000000, 1000);
    EXPECT_EQ(QSize(target.pictures[0].width, target.pictures[0].height), QSize(1280, 720));
    EXPECT_EQ(target.pictures[0].byteCount, 1280 * 720 * 4);
    EXPECT_EQ(target.pictures[1].timestampNs / 1000000, 1100);
    EXPECT_EQ(QSize(target.pictures[1].width, target.pictures[1].height), QSize(640, 480));
}

TEST(P2pSender, StartsOneThreadAndIgnoresFramesWhileStopped)
{
    RecordingTarget target;
    Sender sender(&target);
    std::vector<float> sound = block(4, 0.5f);
    // Not started yet.
    sender.sendVideoFrame(picture(1000));
    sender.sendAudioFrame(sound.data(), 4);
    EXPECT_FALSE(sender.isRunning());
    ASSERT_TRUE(sender.start());
    EXPECT_FALSE(sender.start());
    EXPECT_TRUE(sender.isRunning());
    sender.sendVideoFrame(picture(2000));
    ASSERT_TRUE(target.waitFor([&] { return target.pictures.size() == 1; }));
    sender.stop();
    sender.stop();
    EXPECT_FALSE(sender.isRunning());
    sender.sendVideoFrame(picture(3000));
    sender.sendAudioFrame(sound.data(), 4);
    // Started again, it sends what comes from then on, and nothing of the time it was stopped.
    ASSERT_TRUE(sender.start());
    sender.sendAudioFrame(sound.data(), 4);
    ASSERT_TRUE(target.waitFor([&] { return target.sounds.size() == 1; }));
    sender.stop();
    EXPECT_EQ(target.pictures.size(), 1u);
    EXPECT_EQ(target.pictures.front().timestampNs / 1000000, 2000);
    EXPECT_EQ(target.sounds.size(), 1u);
    EXPECT_EQ(target.calls, 2);
    // Nothing to send is nothing sent.
    ASSERT_TRUE(sender.start());
    sender.sendVideoFrame(nullptr);
    sender.sendAudioFrame(nullptr, 4);
    sender.sendAudioFrame(sound.data(), 0);
    sender.stop();
    EXPECT_EQ(target.calls, 2);

    Sender withoutTarget(nullptr);
    EXPECT_FALSE(withoutTarget.start());
    withoutTarget.sendVideoFrame(picture(4000));
}
