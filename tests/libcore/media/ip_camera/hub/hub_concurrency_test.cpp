#include "libcore/media/i_video_sample.h"
#include "libcore/network/http.h"
#include "tests/libcore/media/ip_camera/hub/hub_fixture.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <random>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

using core::media::StreamState;
using core::media::ip_camera::connectToCamera;
using hub_fixture::cameraUrl;
using hub_fixture::description;
using test_support::eventually;

namespace hub_concurrency_test {

class CurlEnvironmentOfConcurrency : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_EQ(core::network::init(), 0); }
    void TearDown() override { core::network::deinit(); }
};

::testing::Environment* const kCurlEnvironment = ::testing::AddGlobalTestEnvironment(new CurlEnvironmentOfConcurrency);

using IPCameraHubThreads = hub_fixture::HubTest;

// The hub hands frames to its clients while holding the hub mutex, and each client takes its own mutex inside.
// An owner that holds one client's mutex therefore stalls the fan-out, and with it another client's questions to
// the hub, but not its own reading of pictures; once it lets go everything goes on: the order is hub, then client.
TEST_F(IPCameraHubThreads, FanOutTakesTheHubMutexBeforeTheClients)
{
    auto const server = hub_fixture::startCamera();
    auto const held = connectToCamera(description("Lock", cameraUrl(*server)), &core);
    auto const other = connectToCamera(description("Lock", cameraUrl(*server)), &core);
    ASSERT_TRUE(eventually([&] { return held->currentVideoSample() && other->currentVideoSample(); }, 10000));

    held->lockVideoFrame();
    // Long enough for a frame (25 a second) to reach the held client and stall there.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto asked = std::async(std::launch::async, [&] { return other->resolution(); });
    EXPECT_EQ(asked.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    // Reading pictures takes no client mutex.
    auto read = std::async(std::launch::async, [&] { return held->currentVideoSample() != nullptr; });
    EXPECT_EQ(read.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    held->unlockVideoFrame();
    ASSERT_EQ(asked.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(asked.get(), QSize(320, 240));
    EXPECT_TRUE(read.get());
    auto const before = other->currentVideoSample();
    EXPECT_TRUE(eventually([&] {
        auto const now = other->currentVideoSample();
        return now && now != before;
    }));
}

// Layers of one camera come and go on several threads while pictures flow; each reads what it has. The hub
// closes the connection when the last one goes.
TEST_F(IPCameraHubThreads, ClientsComeAndGoMidStream)
{
    auto const server = hub_fixture::startCamera();
    auto const anchor = connectToCamera(description("Busy", cameraUrl(*server), 0), &core);
    ASSERT_TRUE(eventually([&] { return anchor->state() == StreamState::Playing; }, 10000));
    std::atomic<int> pictures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 random(t);
            std::vector<float> sound(2 * 441);
            for (int round = 0; round < 15; ++round) {
                auto client = connectToCamera(description("Busy", cameraUrl(*server), 0), &core);
                auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50 + random() % 200);
                while (std::chrono::steady_clock::now() < until) {
                    if (client->currentVideoSample())
                        ++pictures;
                    client->readAudio(sound.data(), 441);
                    client->croppedRect();
                    client->resolution();
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                client.reset();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_GT(pictures.load(), 0);
    EXPECT_EQ(hub_fixture::requestCount(*server), 1);
    EXPECT_EQ(anchor->state(), StreamState::Playing);
}

// The last client going on one thread while another connects: either the hub lives on or a new one is built;
// nobody is left with a hub that no connector knows.
TEST_F(IPCameraHubThreads, LastClientRacingANewOne)
{
    auto const server = hub_fixture::startCamera();
    for (int round = 0; round < 10; ++round) {
        auto leaving = connectToCamera(description("Race", cameraUrl(*server)), &core);
        QSharedPointer<core::media::ip_camera::IHubClient> coming;
        std::thread connect([&] { coming = connectToCamera(description("Race", cameraUrl(*server)), &core); });
        leaving.reset();
        connect.join();
        ASSERT_TRUE(eventually([&] { return coming->currentVideoSample() != nullptr; }, 10000)) << round;
    }
}

} // namespace hub_concurrency_test
