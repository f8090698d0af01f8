// The hub's hand-overs between threads, also run under ThreadSanitizer: frames arriving on a capture thread while
// clients read the current frame on others and the hub is stopped, switched off and torn down.

#include "libcore/media/camera/camera.h"
#include "libcore/media/camera/explorer.h"
#include "libcore/media/camera/hub.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"
#include "platform/capture/synthetic_camera.h"
#include "tests/libcore/media/camera/camera_hub_test_support.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// A start of its own: the ThreadSanitizer tree builds this file without the others of its folder.
VZ_TEST_MAIN(camera_hub_threads)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VezmoraTests"));
    QCoreApplication::setApplicationName(QStringLiteral("camera-hub-threads"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace camera_hub_concurrency_test {

namespace synthetic = platform::capture::synthetic;
using core::media::camera::Camera;
using core::media::camera::Hub;
using namespace camera_hub_test;

// Readers on threads of their own, each asking for the current frame and looking at it until told to stop.
class Readers
{
public:
    Readers(int count, std::function<std::shared_ptr<core::media::IVideoSample>()> read)
    {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this, read] {
                while (!m_stop.load()) {
                    if (std::shared_ptr<core::media::IVideoSample> const frame = read()) {
                        if (frame->size().width() > 0)
                            m_seen.fetch_add(1);
                    }
                    std::this_thread::yield();
                }
            });
    }
    ~Readers() { stop(); }

    void stop()
    {
        m_stop = true;
        for (std::thread& thread : m_threads)
            if (thread.joinable())
                thread.join();
    }
    long seen() const { return m_seen.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_seen{0};
    std::vector<std::thread> m_threads;
};

// The test plays a capture thread that hands the hub pooled frames as fast as it can.
TEST(CameraHubConcurrency, FramesFromACaptureThreadWhileClientsReadAndTheHubStops)
{
    QSettings().clear();
    CpuCore core;
    auto hub = std::make_unique<Hub>(&core, QStringLiteral("Cam"), QStringLiteral("vz/test/Cam/"), nullptr);
    std::atomic<bool> stopCapture{false};
    std::atomic<long> delivered{0};
    std::thread capture([&] {
        int colour = 0;
        while (!stopCapture.load()) {
            if (std::shared_ptr<core::media::ImageSample> const frame =
                    captureFrame(*hub, QColor(colour++ % 256, 0, 0), QSize(32, 24))) {
                hub->onVideoFrame(frame);
                delivered.fetch_add(1);
            }
            (void)hub->state();
        }
    });
    Readers readers(3, [&] { return hub->currentSample(); });

    ASSERT_TRUE(waitFor([&] { return delivered.load() > 300 && readers.seen() > 300; }));
    hub->stop();
    hub->setCroppedRect(QRectF(0, 0, 0.5, 0.5));
    hub->onConnectionSuccessed();
    long const atStop = delivered.load();
    ASSERT_TRUE(waitFor([&] { return delivered.load() > atStop + 300; })) << "the software path keeps taking frames";

    stopCapture = true;
    capture.join();
    readers.stop();
    hub.reset();
}

// The real capture thread of the synthetic camera: clients read while the camera is switched off and on, while the
// hub is stopped, and while the last client leaves and the hub drops its session and deletes itself.
TEST(CameraHubConcurrency, SessionFramesWhileClientsReadAndTheCameraIsSwitchedOffAndTornDown)
{
    synthetic::reset();
    synthetic::setEnabled(true);
    CpuCore core;
    {
        ExplorerScope scope(&core);
        core::media::camera::Explorer* const explorer = scope.explorer();
        QString const name = QString::fromLatin1(synthetic::defaultDeviceName);
        auto first = std::make_unique<Camera>(name);
        auto second = std::make_unique<Camera>(name);
        Hub* const hub = first->hub();
        {
            Readers readers(2, [&] { return first->currentSample(); });
            Readers others(1, [&] { return second->currentSample(); });
            ASSERT_TRUE(waitFor([&] { return readers.seen() > 100 && others.seen() > 50; }));

            explorer->disableAllCameras();
            ASSERT_TRUE(waitFor([&] { return !explorer->areCamerasEnabled(); }));
            explorer->enableAllCameras();
            ASSERT_TRUE(waitFor([&] { return hub->state() == Hub::Connected; }));
            second->pause();
            second->play();
            hub->stop();
            waitFor([] { return false; }, 100);
        }
        // Frames still arrive while the last clients go.
        second.reset();
        first.reset();
        for (int round = 0; round < 3; ++round) {
            Camera client(name);
            Readers readers(2, [&] { return client.currentSample(); });
            ASSERT_TRUE(waitFor([&] { return readers.seen() > 20; })) << round;
        }
    }
    synthetic::setEnabled(false);
}

} // namespace camera_hub_concurrency_test
