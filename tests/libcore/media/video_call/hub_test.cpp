// The video-call hub: the peer's pictures checked and converted into engine samples, and a call over the
// calling-back plug-in joined to engines of the test's own: the states and pictures its sinks get, the program
// picture sent within 1280 x 720 and 30 frames a second, the peer's sound mixed in and taken out again of what the
// peer is sent, muting, and the engines left by disconnect().

#include "tests/libcore/media/video_call/hub_fixture.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

using namespace hub_test;
using video_call::Hub;

namespace {

// An I420 picture of the plane sizes given, every value of a plane the same.
std::vector<std::uint8_t> i420(int width, int height, int chromaWidth, int chromaHeight)
{
    std::vector<std::uint8_t> bytes(std::size_t(width) * height, 128);
    bytes.resize(bytes.size() + 2 * std::size_t(chromaWidth) * chromaHeight, 128);
    return bytes;
}

} // namespace

TEST(VideoCallHubFrames, ChecksAndConvertsThePeersPictures)
{
    // 5 x 3 I420: chroma planes of 3 x 2. The chroma sample of the last column of the last row is strong blue: only
    // a reading at (w + 1) / 2 per row and (h + 1) / 2 rows finds it under pixel (4, 2) and nowhere else.
    std::vector<std::uint8_t> odd = i420(5, 3, 3, 2);
    odd[15 + 5] = 255; // U, chroma row 1, column 2
    std::vector<std::uint8_t> bgra = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255};
    std::vector<std::uint8_t> vga = i420(640, 480, 320, 240);

    struct Row
    {
        char const* name;
        std::vector<std::uint8_t>* bytes;
        int byteCount;
        int width;
        int height;
        int format;
        bool converted;
    };
    Row const rows[] = {
        {"I420 640 x 480", &vga, int(vga.size()), 640, 480, PocketStageVideoFormatI420, true},
        {"I420 of odd width and height", &odd, int(odd.size()), 5, 3, PocketStageVideoFormatI420, true},
        {"I420 one byte short", &odd, int(odd.size()) - 1, 5, 3, PocketStageVideoFormatI420, false},
        {"I420 with a chroma plane of w / 2 only", &odd, 15 + 2 * 2 * 1, 5, 3, PocketStageVideoFormatI420, false},
        {"BGRA 2 x 2", &bgra, int(bgra.size()), 2, 2, PocketStageVideoFormatBGRA, true},
        {"BGRA one byte short", &bgra, int(bgra.size()) - 1, 2, 2, PocketStageVideoFormatBGRA, false},
        {"another format", &bgra, int(bgra.size()), 2, 2, 2, false},
        {"no width", &bgra, int(bgra.size()), 0, 2, PocketStageVideoFormatBGRA, false},
        {"a negative height", &bgra, int(bgra.size()), 2, -2, PocketStageVideoFormatBGRA, false},
        {"wider than any picture", &bgra, int(bgra.size()), 9000, 1, PocketStageVideoFormatBGRA, false},
        {"a negative byte count", &bgra, -1, 2, 2, PocketStageVideoFormatBGRA, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        QImage before(3, 3, QImage::Format_ARGB32_Premultiplied);
        before.fill(Qt::red);
        core::media::ImageSample sample(before);
        PocketStageVideoFrame const frame{row.bytes->data(), row.byteCount, row.width, row.height, row.format, 0};
        ASSERT_EQ(Hub::convertFrame(frame, sample), row.converted);
        if (!row.converted) {
            // Left as it was, so that nothing stale is passed on as a new picture.
            EXPECT_EQ(sample.image().size(), QSize(3, 3));
            EXPECT_EQ(sample.image().pixel(0, 0), QColor(Qt::red).rgb());
            continue;
        }
        EXPECT_EQ(sample.image().size(), QSize(row.width, row.height));
        EXPECT_EQ(sample.image().format(), QImage::Format_ARGB32_Premultiplied);
    }

    core::media::ImageSample sample;
    PocketStageVideoFrame const oddFrame{odd.data(), int(odd.size()), 5, 3, PocketStageVideoFormatI420, 0};
    ASSERT_TRUE(Hub::convertFrame(oddFrame, sample));
    QColor const blue = sample.image().pixelColor(4, 2);
    EXPECT_GT(blue.blue() - blue.red(), 100);
    for (QPoint const grey : {QPoint(0, 0), QPoint(4, 0), QPoint(3, 0), QPoint(1, 2)}) {
        QColor const c = sample.image().pixelColor(grey);
        EXPECT_LT(std::abs(c.blue() - c.red()), 8) << grey.x() << "," << grey.y();
    }

    PocketStageVideoFrame const bgraFrame{bgra.data(), int(bgra.size()), 2, 2, PocketStageVideoFormatBGRA, 0};
    ASSERT_TRUE(Hub::convertFrame(bgraFrame, sample));
    EXPECT_EQ(sample.image().pixel(0, 0), qRgba(3, 2, 1, 255));
    EXPECT_EQ(sample.image().pixel(1, 1), qRgba(12, 11, 10, 255));
}

TEST(VideoCallHub, JoinsACallToTheEngines)
{
    Plugin plugin;
    ASSERT_TRUE(plugin.loaded());
    plugin.clear();
    VideoCore video;
    AudioCore audio;
    Provider provider;
    RecordingSink sink;
    auto hub = std::make_unique<Hub>(nullptr, &video, &audio, &provider);
    EXPECT_EQ(Hub::defaultCroppedRect(), QRectF(0, 0, 1, 1));
    EXPECT_EQ(hub->croppedRect(), Hub::defaultCroppedRect());
    hub->setCroppedRect(QRectF(0.1, 0.2, 0.5, 0.5));
    EXPECT_EQ(hub->croppedRect(), QRectF(0.1, 0.2, 0.5, 0.5));
    EXPECT_EQ(video.registered(), 1);
    EXPECT_EQ(audio.registered(), 2);
    // Idle while nothing is connected: the engines do not call in.
    EXPECT_EQ(video.render(std::make_shared<core::media::ImageSample>(QImage(64, 36, QImage::Format_RGB32))), 0);

    EXPECT_TRUE(hub->isNoSinks());
    hub->addSink(&sink);
    EXPECT_FALSE(hub->isNoSinks());
    EXPECT_EQ(sink.states, std::vector<video_call::State>{video_call::Idle});

    ASSERT_TRUE(hub->acceptIncomingCallFromUser(call_test::kPeer, call_test::kChannel));
    ASSERT_NE(provider.client, nullptr);
    sayReady(provider);
    sink.wantsImages = true;
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
        std::lock_guard<std::mutex> lock(sink.mutex);
        return !sink.states.empty() && sink.states.back() == video_call::Connected && sink.samples > 10 &&
               sink.images > 10;
    }));
    EXPECT_EQ(hub->videoFrameSize(), QSize(16, 8));
    {
        std::lock_guard<std::mutex> lock(sink.mutex);
        auto const image = std::dynamic_pointer_cast<core::media::ImageSample>(sink.last);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->image().size(), QSize(16, 8));
        EXPECT_EQ(image->image().pixel(3, 3), qRgba(200, 200, 200, 200));
        EXPECT_EQ(image->endTime() - image->startTime(), std::chrono::milliseconds(33));
    }

    // A sink that comes in the middle of the call hears Connected and gets the latest picture at once.
    RecordingSink late;
    hub->addSink(&late);
    EXPECT_EQ(late.states, std::vector<video_call::State>{video_call::Connected});
    EXPECT_GE(late.sampleCount(), 1);
    hub->removeSink(&late);

    // The program picture at 1920 x 1080: pairs 40 ms apart, each a second picture 10 ms after the first, which the
    // 30 fps limit drops. Each pair waits for its first picture to be sent, so the sender's short queue drops none.
    int constexpr pairs = 10;
    for (int pair = 0; pair < pairs; ++pair) {
        for (int const offset : {0, 10}) {
            auto frame = std::make_shared<core::media::ImageSample>(QImage(1920, 1080, QImage::Format_RGB32));
            frame->image().fill(Qt::darkCyan);
            frame->m_startTime = std::chrono::milliseconds(100000 + pair * 40 + offset);
            frame->m_endTime = frame->m_startTime + std::chrono::milliseconds(10);
            EXPECT_EQ(video.render(frame), 1);
        }
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return plugin.videoCount() >= pair + 1; }));
    }
    EXPECT_EQ(plugin.videoCount(), pairs);
    std::int64_t previous = -1;
    for (int i = 0; i < plugin.videoCount(); ++i) {
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int64_t timestamp = 0;
        ASSERT_TRUE(plugin.video(i, &width, &height, &timestamp));
        EXPECT_LE(width, 1280);
        EXPECT_LE(height, 720);
        EXPECT_GT(width, 0);
        if (previous >= 0)
            EXPECT_GE(timestamp - previous, 33000000) << "picture " << i;
        previous = timestamp;
    }

    // The mix hears the peer (its steady 100 of 16-bit); the peer is sent the program (0.25) without itself.
    float const peer = 100.0f / 32768.0f;
    float heard = 0;
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
        heard = audio.mix(0.25f);
        return plugin.audioBlocks() >= 3;
    }));
    EXPECT_NEAR(heard, peer, 1e-4);
    EXPECT_NEAR(plugin.lastAudioValue(), 0.25 * 32767, 2) << "the peer's voice went back to it";

    // Muted: once what was buffered is read the mix is silent, and the program goes out unchanged.
    hub->mutePlayout(true);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return audio.mix(0.25f) == 0.0f; }));
    int const blocks = plugin.audioBlocks();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
        audio.mix(0.25f);
        return plugin.audioBlocks() >= blocks + 2;
    }));
    EXPECT_NEAR(plugin.lastAudioValue(), 0.25 * 32767, 2);
    hub->mutePlayout(false);

    hub->disconnect();
    EXPECT_EQ(video.registered(), 0);
    EXPECT_EQ(audio.registered(), 0);
    EXPECT_EQ(sink.states.back(), video_call::Disconnected);
    hub->removeSink(&sink);
    EXPECT_TRUE(hub->isNoSinks());
    hub.reset();
}
