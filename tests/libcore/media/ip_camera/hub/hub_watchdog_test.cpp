#include "tests/libcore/media/ip_camera/hub/hub_fixture.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <chrono>

VZ_USE_TEST_MAIN(gui_application);

using core::media::StreamState;

namespace hub_watchdog_test {

using IPCameraHubWatchdog = hub_fixture::HubTest;

// At the real tick of a second, a silent RTSP server fails about 31 seconds after the stream was made.
TEST_F(IPCameraHubWatchdog, SilentServerFailsAtAboutThirtyOneSeconds)
{
    ASSERT_EQ(core::media::ip_camera::Hub::watchdogTick(), std::chrono::milliseconds(1000));
    test_support::SilentServer silent;
    auto const start = std::chrono::steady_clock::now();
    auto const client = core::media::ip_camera::connectToCamera(
        hub_fixture::description("Mute", QString("rtsp://127.0.0.1:%1/camera").arg(silent.port()), 0), &core);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return client->state() == StreamState::Failed; }, 40000));
    auto const took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::seconds(30));
    EXPECT_LE(took, std::chrono::seconds(34));
}

} // namespace hub_watchdog_test
