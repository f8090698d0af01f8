/*
 * Puts the sharing of one RTSP session under load: an anchor client keeps the hub in use while
 * three threads connect, poll and drop clients of the same description. The threads report only
 * through atomic counters, which are judged after every thread is joined. The camera's own request
 * counts then show whether the churn opened a second session or closed the first one early.
 */
#include "libcore/media/i_video_sample.h"
#include "tests/libcore/media/ip_camera/hub/hub_fixture.h"
#include "tests/support/rtsp_camera.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

using core::media::StreamState;
using core::media::ip_camera::connectToCamera;
using hub_fixture::description;
using test_support::eventually;

namespace hub_rtsp_concurrency_test {

using IPCameraHubRtspThreads = hub_fixture::HubTest;

// Layers of an RTSP camera come and go on several threads while its pictures and sound flow through the decoders;
// the session outlives them all until the last one goes, and is then torn down.
TEST_F(IPCameraHubRtspThreads, ClientsDroppedMidStream)
{
    test_support::RtspCamera camera;
    auto d = description("Churn", QString::fromStdString(camera.url()), 0);
    d.useTcp = true;
    auto anchor = connectToCamera(d, &core);
    ASSERT_TRUE(eventually([&] { return anchor->state() == StreamState::Playing; }, 15000)) << camera.output();
    std::atomic<int> pictures{0};
    std::atomic<int> soundBlocks{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            // Seeds 11, 12 and 13 give each thread its own repeatable series of lifetimes, 50 to
            // 299 ms, so clients go at different points of the stream.
            std::mt19937 random(t + 11);
            std::vector<float> sound(2 * 441);
            for (int round = 0; round < 8; ++round) {
                auto client = connectToCamera(d, &core);
                auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50 + random() % 250);
                while (std::chrono::steady_clock::now() < until) {
                    pictures += client->currentVideoSample() != nullptr;
                    soundBlocks += client->readAudio(sound.data(), 441) > 0;
                    client->hasAudio();
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_GT(pictures.load(), 0);
    EXPECT_GT(soundBlocks.load(), 0);
    EXPECT_EQ(camera.requestCount("DESCRIBE"), 1);
    // The anchor still holds the hub, so the 24 clients already gone (3 threads of 8 rounds) must
    // not have ended the session.
    EXPECT_EQ(camera.requestCount("TEARDOWN"), 0);
    anchor.reset();
    EXPECT_TRUE(eventually([&] { return camera.requestCount("TEARDOWN") == 1; }, 3000));
}

} // namespace hub_rtsp_concurrency_test
