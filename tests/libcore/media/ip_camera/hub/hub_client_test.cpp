#include "libcore/media/image_sample.h"
#include "libcore/media/ip_camera/hub.h"
#include "libcore/media/ip_camera/hub_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

using core::media::ip_camera::HubClient;

namespace hub_client_test {

std::shared_ptr<core::media::IVideoSample> frameAt(long long ms)
{
    auto frame = std::make_shared<core::media::ImageSample>();
    frame->m_startTime = std::chrono::milliseconds(ms);
    return frame;
}

TEST(HubClientBuffers, AudioRoomFollowsTheClampedBufferTime)
{
    struct Case
    {
        int bufferMs;
        unsigned int frames;
    };
    std::vector<Case> const cases{
        {0, 44100}, {1000, 132300}, {50, 48510}, {-1, 44100}, {1000000000, 60000 * 882 / 10 + 44100}, {60000, 5336100},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.bufferMs);
        HubClient client(QStringLiteral("cam"), QStringLiteral("http://127.0.0.1/"));
        EXPECT_EQ(client.audioCapacity(), 44100u);
        client.setBufferTimeMs(c.bufferMs);
        EXPECT_EQ(client.audioCapacity(), c.frames);
    }
}

// Until the delay buffer has held back the buffer time nothing is shown and no sound is read; then both start.
// Frames 40 ms apart: the 26th is the first a second after the first, so the buffer time decides, not a count.
TEST(HubClientBuffers, PicturesAndSoundStartTogetherOnceTheBufferTimeIsHeld)
{
    HubClient client(QStringLiteral("cam"), QStringLiteral("http://127.0.0.1/"));
    client.setBufferTimeMs(1000, 25);
    std::vector<float> sound(2 * 4410, 0.25f);
    std::vector<float> out(2 * 441, -1.0f);
    // Sound and pictures from the same moment: nothing of the sound is dropped.
    client.pushAudio(sound.data(), 4410, 1000);
    int const spanning = 1000 / 40 + 1;
    for (int i = 0; i < spanning - 1; ++i) {
        client.setVideoSample(frameAt(1000 + 40 * i));
        EXPECT_EQ(client.currentVideoSample(), nullptr) << i;
        EXPECT_EQ(client.readAudio(out.data(), 441), 0u) << i;
        EXPECT_EQ(out[0], -1.0f);
    }
    client.setVideoSample(frameAt(1000 + 40 * (spanning - 1)));
    std::shared_ptr<core::media::IVideoSample> const first = client.currentVideoSample();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->startTime(), std::chrono::milliseconds(1000));
    EXPECT_EQ(client.lastVideoSample(), first);
    EXPECT_EQ(client.readAudio(out.data(), 441), 441u);
    EXPECT_EQ(out[0], 0.25f);
}

TEST(HubClientBuffers, TheDelayHoldsTwiceTheFramesItsTimeSpans)
{
    struct Case
    {
        int bufferMs;
        unsigned int fps;
        unsigned long bound;
    };
    std::vector<Case> const cases{
        {0, 30, 10}, {50, 30, 10}, {1000, 30, 60}, {1000, 60, 120}, {-1, 30, 10}, {1000000000, 30, 3600},
        // A rate beyond any the settings give is bounded too.
        {60000, 4000000000u, 120000},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bufferMs << " ms at " << c.fps << " fps");
        EXPECT_EQ(HubClient::delayFrameBound(c.bufferMs, c.fps), c.bound);
    }
}

// The sound that came before the first picture is dropped once, by the time between them, at most what there is.
TEST(HubClientBuffers, LeadingSoundIsSkipped)
{
    struct Case
    {
        char const* name;
        long long firstAudioMs;
        long long firstVideoMs;
        unsigned int pushed;
        unsigned int left;
    };
    std::vector<Case> const cases{
        {"half a second of lead", 1000, 1500, 88200, 88200 - 44100},
        {"less buffered than the lead", 1000, 1500, 10000, 0},
        {"pictures first", 1500, 1000, 88200, 88200},
        {"same moment", 1000, 1000, 88200, 88200},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        HubClient client(QStringLiteral("cam"), QStringLiteral("http://127.0.0.1/"));
        client.setBufferTimeMs(1000);
        std::vector<float> sound(2 * c.pushed, 0.5f);
        client.pushAudio(sound.data(), c.pushed, c.firstAudioMs);
        client.setVideoSample(frameAt(c.firstVideoMs));
        client.currentVideoSample();
        EXPECT_EQ(client.availableAudioFrames(), c.left);
        // Once only: later sound with earlier stamps drops nothing more.
        client.pushAudio(sound.data(), 100, c.firstAudioMs);
        client.currentVideoSample();
        EXPECT_EQ(client.availableAudioFrames(), c.left + 100);
    }
}

TEST(HubClientBuffers, PausedClientKeepsItsLastFrame)
{
    HubClient client(QStringLiteral("cam"), QStringLiteral("http://127.0.0.1/"));
    client.setBufferTimeMs(0);
    client.setVideoSample(frameAt(0));
    std::shared_ptr<core::media::IVideoSample> const shown = client.currentVideoSample();
    ASSERT_NE(shown, nullptr);
    client.pause();
    EXPECT_TRUE(client.isPaused());
    client.setVideoSample(frameAt(0));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(client.currentVideoSample(), shown);
    client.play();
    EXPECT_FALSE(client.isPaused());
    // The frame given while paused was not stored.
    EXPECT_EQ(client.currentVideoSample(), shown);
    auto const next = frameAt(0);
    client.setVideoSample(next);
    EXPECT_EQ(client.currentVideoSample(), next);
}

TEST(HubClientBuffers, DetachedClientAnswersTheDefaults)
{
    HubClient client(QStringLiteral("cam"), QStringLiteral("http://127.0.0.1/x"));
    EXPECT_FALSE(client.hasAudio());
    EXPECT_EQ(client.resolution(), QSize(-1, -1));
    EXPECT_EQ(client.croppedRect(), core::media::ip_camera::Hub::defaultCroppedRect());
    client.setCroppedRect(QRectF(0.1, 0.1, 0.5, 0.5));
    EXPECT_EQ(client.croppedRect(), core::media::ip_camera::Hub::defaultCroppedRect());
    EXPECT_EQ(client.name(), QStringLiteral("cam"));
    EXPECT_EQ(client.url(), QStringLiteral("http://127.0.0.1/x"));
    EXPECT_EQ(client.state(), core::media::StreamState::Connecting);
    EXPECT_EQ(client.currentVideoSample(), nullptr);
}

} // namespace hub_client_test
