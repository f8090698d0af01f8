/*
 * Plays local RTSP cameras, whose pictures carry a rising number and whose sound is a tone, and
 * judges the hub by what its clients hand out. The tests wait for the Playing state, then poll
 * pictures and sound in short steps, since both arrive in their own time. The camera's request
 * counts tell how many sessions were opened and when they ended. The last test swaps the camera
 * for a mute server and shortens the watchdog tick, a static setting that it puts back at its end.
 */
#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"
#include "tests/libcore/media/ip_camera/hub/hub_fixture.h"
#include "tests/platform/av/movie_fixtures.h"
#include "tests/support/rtsp_camera.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

using core::media::StreamState;
using core::media::ip_camera::connectToCamera;
using core::media::ip_camera::Error;
using core::media::ip_camera::Hub;
using hub_fixture::description;
using test_support::eventually;

namespace hub_rtsp_test {

using IPCameraHubRtsp = hub_fixture::HubTest;

// Reads the number shown in a picture. Without a sample, or with one that is not an ImageSample,
// the cast yields null and the result is -1, so callers skip negative numbers.
int numberOf(std::shared_ptr<core::media::IVideoSample> const& sample)
{
    auto const* image = dynamic_cast<core::media::ImageSample const*>(sample.get());
    return image ? test_support::movie_files::frameNumber(image->image()) : -1;
}

// Zero crossings of the left channel a second: about 2000 for a 1 kHz tone.
double crossingsPerSecond(std::vector<float> const& stereo)
{
    int crossings = 0;
    // Left samples sit at the even indices. Starting at 2 gives the first comparison a
    // predecessor, and each sign change between neighbours adds one.
    for (std::size_t i = 2; i < stereo.size(); i += 2)
        crossings += (stereo[i - 2] < 0) != (stereo[i] < 0);
    // Half the float count is the number of stereo frames: 1000 crossings in 44100 floats, or
    // 22050 frames, give 2000 a second. The vector must not be empty, which the caller's size
    // check ensures.
    return crossings * 44100.0 / double(stereo.size() / 2);
}

// Every description made here has the same camera name, so a client made while another is alive
// joins that one's hub. The loops below therefore let their clients go before the next camera
// starts.
core::media::ip_camera::Description rtspDescription(test_support::RtspCamera const& camera, bool tcp, int bufferMs)
{
    auto d = description("Counter", QString::fromStdString(camera.url()), bufferMs);
    d.useTcp = tcp;
    return d;
}

// Over TCP and UDP: two layers of one camera share one session; the counter rises in both, the 1 kHz tone
// comes through readAudio, and the session is torn down when the last layer goes.
TEST_F(IPCameraHubRtsp, TwoLayersShareOneSession)
{
    for (bool const tcp : {true, false}) {
        SCOPED_TRACE(tcp ? "tcp" : "udp");
        // A new camera for each transport starts its request counts from zero. Being declared
        // before the clients, it also outlives them.
        test_support::RtspCamera camera;
        auto a = connectToCamera(rtspDescription(camera, tcp, 0), &core);
        auto b = connectToCamera(rtspDescription(camera, tcp, 0), &core);
        ASSERT_TRUE(eventually([&] { return a->state() == StreamState::Playing; }, 15000)) << camera.output();
        EXPECT_TRUE(a->hasAudio());
        EXPECT_EQ(a->resolution(), QSize(320, 240));

        std::vector<int> seenA, seenB;
        std::vector<float> sound;
        // 441 stereo frames last 10 ms at 44100 a second, the same as the pause in each turn of
        // the loop.
        std::vector<float> block(2 * 441);
        auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < until) {
            int const na = numberOf(a->currentVideoSample());
            int const nb = numberOf(b->currentVideoSample());
            // One picture is usually polled more than once; only a change is recorded, so 7, 7, 8
            // is kept as 7, 8.
            if (na >= 0 && (seenA.empty() || seenA.back() != na))
                seenA.push_back(na);
            if (nb >= 0 && (seenB.empty() || seenB.back() != nb))
                seenB.push_back(nb);
            if (a->readAudio(block.data(), 441) > 0)
                sound.insert(sound.end(), block.begin(), block.end());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_GE(seenA.size(), 10u);
        ASSERT_GE(seenB.size(), 10u);
        EXPECT_TRUE(std::is_sorted(seenA.begin(), seenA.end()));
        EXPECT_GT(seenA.back(), seenA.front());
        EXPECT_GT(seenB.back(), seenB.front());
        // 44100 floats are half a second of stereo, a quarter of the time polled.
        ASSERT_GE(sound.size(), 2u * 44100 / 2);
        EXPECT_NEAR(crossingsPerSecond(sound), 2000.0, 200.0);
        EXPECT_EQ(camera.requestCount("DESCRIBE"), 1);
        EXPECT_EQ(camera.requestCount("PLAY"), 1);

        a.reset();
        // The second client still uses the session, so dropping the first must not send a
        // TEARDOWN.
        EXPECT_EQ(camera.requestCount("TEARDOWN"), 0);
        b.reset();
        EXPECT_TRUE(eventually([&] { return camera.requestCount("TEARDOWN") == 1; }, 3000));
    }
}

// What the hub decodes of a camera's codecs: H.264 or JPEG pictures, G.711 sound; AAC sound is received and
// dropped, so such a camera plays without sound.
TEST_F(IPCameraHubRtsp, DecodesWhatItHasDecodersFor)
{
    struct Case
    {
        char const* video;
        char const* audio;
        bool hasAudio;
    };
    for (Case const& c : {Case{"jpeg", "pcmu", true}, Case{"h264", "aac", false}, Case{"h264", "none", false}}) {
        SCOPED_TRACE(std::string(c.video) + "+" + c.audio);
        test_support::RtspCameraOptions options;
        options.video = c.video;
        options.audio = c.audio;
        test_support::RtspCamera camera(options);
        auto const client = connectToCamera(rtspDescription(camera, true, 0), &core);
        ASSERT_TRUE(eventually([&] { return client->state() == StreamState::Playing; }, 15000)) << camera.output();
        EXPECT_EQ(client->hasAudio(), c.hasAudio);
        EXPECT_EQ(client->resolution(), QSize(320, 240));
        std::vector<int> seen;
        ASSERT_TRUE(eventually([&] {
            int const n = numberOf(client->currentVideoSample());
            if (n >= 0 && (seen.empty() || seen.back() != n))
                seen.push_back(n);
            return seen.size() >= 3;
        }));
        EXPECT_GT(seen.back(), seen.front());
        // The ones differ from silence: frames counted as read but left unwritten would give a
        // peak of 1.0 and fail the cases without sound.
        std::vector<float> block(2 * 4410, 1.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        unsigned int const read = client->readAudio(block.data(), 4410);
        float peak = 0;
        // Only the frames reported as read are measured, two floats each. If none were read, the
        // peak stays 0, which suits a camera without sound.
        for (std::size_t i = 0; i < std::size_t(read) * 2; ++i)
            peak = std::max(peak, std::abs(block[i]));
        if (c.hasAudio)
            EXPECT_GT(peak, 0.1f);
        else
            EXPECT_EQ(peak, 0.0f) << "nothing but the ring's silence";
    }
}

// A buffer time of 1000 ms holds pictures and sound back alike: no sound is read before the first picture shows,
// and both start within a few seconds.
TEST_F(IPCameraHubRtsp, BufferTimeHoldsPicturesAndSound)
{
    test_support::RtspCamera camera;
    auto const client = connectToCamera(rtspDescription(camera, true, 1000), &core);
    ASSERT_TRUE(eventually([&] { return client->state() == StreamState::Playing; }, 15000)) << camera.output();
    std::vector<float> block(2 * 441);
    bool pictureShown = false;
    bool soundBeforePicture = false;
    int soundBlocks = 0;
    auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    while (std::chrono::steady_clock::now() < until && soundBlocks < 50) {
        bool const sound = client->readAudio(block.data(), 441) > 0;
        // Sound is read before the picture is asked for, so a picture that arrives between the two
        // calls still counts as being in time. The flag is set only if sound came and there is
        // still no picture.
        if (sound && !pictureShown && !client->currentVideoSample())
            soundBeforePicture = true;
        if (client->currentVideoSample())
            pictureShown = true;
        soundBlocks += sound;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(pictureShown);
    EXPECT_FALSE(soundBeforePicture);
    EXPECT_GT(soundBlocks, 0);
}

// A server that accepts and never answers: the watchdog fails the hub after 31 idle ticks, with no error of the
// stream's own.
TEST_F(IPCameraHubRtsp, SilentServerFailsAfterThirtyOneTicks)
{
    // Set before the client connects, so that its hub runs on the short tick: 31 ticks of 40 ms
    // take 1240 ms, against 31 seconds with the 1000 ms restored below.
    Hub::setWatchdogTick(std::chrono::milliseconds(40));
    test_support::SilentServer silent;
    auto const client =
        connectToCamera(description("Mute", QString("rtsp://127.0.0.1:%1/camera").arg(silent.port()), 0), &core);
    auto const start = std::chrono::steady_clock::now();
    // 600 ms is about 15 ticks, less than half of the 31 needed, so the client must not have
    // failed yet.
    EXPECT_FALSE(test_support::eventuallyRunningEvents([&] { return client->state() == StreamState::Failed; }, 600));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return client->state() == StreamState::Failed; }, 10000));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(31 * 40));
    EXPECT_EQ(client->error(), Error::Unknown);
    Hub::setWatchdogTick(std::chrono::milliseconds(1000));
}

} // namespace hub_rtsp_test
