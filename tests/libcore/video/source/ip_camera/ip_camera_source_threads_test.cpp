// The IP-camera kind's threads: the video thread draws and the mixer reads while the UI thread's retries swap the
// layer's client for a new one, again and again while the camera is away and once more when it is back.

#include "libcore/media/ip_camera/connector.h"
#include "libcore/network/http.h"
#include "libcore/settings/ip_camera.h"
#include "libcore/settings/settings.h"
#include "libcore/video/helpers/painter.h"
#include "libcore/video/source/info/ip_camera_info.h"
#include "libcore/video/source/ip_camera_source.h"
#include "tests/libcore/video/source/ip_camera/ip_camera_source_fixture.h"
#include "tests/support/neutral_core.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Three threads work on one layer at once: one draws and queries it, one pulls sound, and the
// test's own thread runs the event loop that the retries depend on. Apart from the layer's states,
// the test checks just that drawing went on; pictures and sound are not examined, as the point is
// that the calls overlap with the swaps.
VZ_USE_TEST_MAIN(gui_application);

namespace ip_camera_source_threads_test {

using core::video::source::IPCamera;
using core::video::source::Source;
using test_support::eventuallyRunningEvents;

TEST(IPCameraSourceThreads, DrawingAndMixingWhileRetriesSwapTheClient)
{
    // The network comes up before the connector and goes down after it.
    ASSERT_EQ(core::network::init(), 0);
    core::media::ip_camera::initializeConnector();
    {
        // The inner block makes sure that the layer, the camera and the core are destroyed before
        // the connector and the network are shut down below.
        test_support::NeutralCore core;
        auto camera = std::make_unique<ip_camera_source_fixture::Camera>();
        core::settings::IPCameraDescriptor entry;
        entry.name = QStringLiteral("Threads");
        entry.url = camera->url();
        entry.timeBufferMs = 0;
        ASSERT_TRUE(core::settings::globalSettings()->ipcamera()->addCamera(entry));
        QSharedPointer<core::video::source::info::IPCameraInfo> info(
            new core::video::source::info::IPCameraInfo(entry.name));
        IPCamera source(&core, info, 1);
        ASSERT_TRUE(eventuallyRunningEvents([&] { return source.state() == Source::Ready; }, 10000));

        // Written on one thread and read on another, hence atomic. Both lambdas capture by
        // reference, so the threads must be joined before these locals and the layer go out of
        // scope.
        std::atomic<bool> stop{false};
        std::atomic<int> drawn{0};
        std::thread video([&] {
            QImage picture(QSize(160, 120), QImage::Format_ARGB32_Premultiplied);
            while (!stop) {
                core::video::helpers::Painter painter(&picture);
                source.draw(&painter, QRectF(0, 0, 160, 120), nullptr, nullptr);
                source.currentFrame();
                source.frameSize();
                source.croppedRect();
                ++drawn;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        std::thread mixer([&] {
            std::vector<float> sound(2 * 441);
            while (!stop) {
                source.readAudio(sound.data(), 441);
                source.hasAudio();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        camera->kill();
        ASSERT_TRUE(eventuallyRunningEvents([&] { return source.state() == Source::Failed; }, 10000));
        // At 30 ms, the 800 ms of events that follow leave room for about 26 tries while both
        // threads keep calling the layer.
        source.setRetryInterval(std::chrono::milliseconds(30));
        // Each try builds a hub that fails at once, the connection being refused.
        eventuallyRunningEvents([] { return false; }, 800);
        camera->start();
        EXPECT_TRUE(eventuallyRunningEvents([&] { return source.state() == Source::Ready; }, 10000));
        // The condition is never true, so this simply runs events for the full 300 ms, letting
        // both threads use the new client for a while.
        eventuallyRunningEvents([] { return false; }, 300);
        // Has to come before the joins, as both loops run until they see it.
        stop = true;
        video.join();
        mixer.join();
        EXPECT_GT(drawn.load(), 0);
    }
    core::media::ip_camera::deinitializeConnector();
    core::network::deinit();
}

} // namespace ip_camera_source_threads_test
