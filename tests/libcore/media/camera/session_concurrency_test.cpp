#include "libcore/media/camera/session.h"

#include "tests/libcore/media/camera/camera_session_fixture.h"

#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <atomic>
#include <thread>

using core::media::camera::CameraFormatInfo;
using core::media::camera::Session;
using namespace camera_test;
namespace synthetic = platform::capture::synthetic;

namespace {

// A hub that takes its time over each frame and notices any call after its session was destroyed.
class WatchfulCamera : public TestCamera
{
public:
    using TestCamera::TestCamera;

    void onVideoFrame(std::shared_ptr<core::media::IVideoSample> const& frame) override
    {
        if (sessionGone.load())
            callsAfterDestruction.fetch_add(1);
        // Long enough that destruction meets a frame in delivery now and then.
        std::this_thread::sleep_for(1ms);
        TestCamera::onVideoFrame(frame);
    }
    void onConnectionFailed(core::media::Error error) override
    {
        if (sessionGone.load())
            callsAfterDestruction.fetch_add(1);
        TestCamera::onConnectionFailed(error);
    }
    void onConnectionSuccessed() override
    {
        if (sessionGone.load())
            callsAfterDestruction.fetch_add(1);
        TestCamera::onConnectionSuccessed();
    }
    void receiveCurrentCameraFormat(CameraFormatInfo const& format) override
    {
        if (sessionGone.load())
            callsAfterDestruction.fetch_add(1);
        TestCamera::receiveCurrentCameraFormat(format);
    }

    std::atomic<bool> sessionGone{false};
    std::atomic<int> callsAfterDestruction{0};
};

} // namespace

// Sessions destroyed while frames arrive on the capture thread, wait in the delayer and are being decoded: after
// the destructor returns the session calls nothing, and nothing it freed is touched.
TEST(CameraSessionConcurrencyTest, DestroyedWhileFramesArrive)
{
    SyntheticCameras cameras;
    struct Camera
    {
        char const* name;
        char const* id;
        std::uint32_t v4l2;
    } const devices[] = {
        {"Raw Camera", "concurrency-raw", V4L2_PIX_FMT_YUYV},
        {"JPEG Camera", "concurrency-jpeg", V4L2_PIX_FMT_MJPEG},
        {"Converted Camera", "concurrency-nv12", V4L2_PIX_FMT_NV12},
    };
    for (Camera const& device : devices) {
        ASSERT_TRUE(
            synthetic::addDevice(device.name, device.id, {synthetic::makeFormat(device.v4l2, 320, 240, {{1, 60}})}));
    }

    // One hub thread per camera, each creating and destroying its session round after round.
    std::vector<std::thread> hubs;
    std::atomic<int> failures{0};
    for (Camera const& device : devices) {
        hubs.emplace_back([&failures, device] {
            for (int round = 0; round < 12; ++round) {
                WatchfulCamera camera(round % 2 == 1);
                auto session = std::make_unique<Session>(device.name, &camera, CameraFormatInfo(), 60);
                if (!camera.waitForFrames(1)) {
                    failures.fetch_add(1);
                    break;
                }
                // Delayed rounds leave frames queued in the delayer at destruction.
                if (round % 3 == 1)
                    session->setSyntheticVideoDelay(std::chrono::milliseconds(20 + round));
                if (round % 4 == 2)
                    session->setPreviewMode(true);
                camera.waitForFrames(2 + std::size_t(round % 3), 500ms);
                if (round % 3 == 1 && round % 2 == 1)
                    session->setSyntheticVideoDelay(0ms);
                session.reset();
                camera.sessionGone = true;
                // Frames still held by the hub keep their capture buffers; letting go now must be safe too.
                camera.read([&] {
                    camera.latest.reset();
                    return 0;
                });
                std::this_thread::sleep_for(5ms);
                if (camera.callsAfterDestruction.load() != 0)
                    failures.fetch_add(1);
            }
        });
    }
    for (std::thread& hub : hubs)
        hub.join();
    EXPECT_EQ(failures.load(), 0);
}

// A permission answer that arrives after the session was destroyed must not touch it; one that arrives first
// starts it, and destruction then waits for the start-up.
TEST(CameraSessionConcurrencyTest, PermissionAnswerAfterDestruction)
{
    SyntheticCameras cameras;
    ASSERT_TRUE(synthetic::addDevice("Asked Camera", "concurrency-asked",
                                     {synthetic::makeFormat(V4L2_PIX_FMT_YUYV, 320, 240, {{1, 30}})}));
    synthetic::setAuthorization(platform::capture::AuthorizationStatus::NotDetermined, true);
    std::vector<std::unique_ptr<WatchfulCamera>> hubs;
    for (int round = 0; round < 20; ++round) {
        hubs.push_back(std::make_unique<WatchfulCamera>());
        WatchfulCamera& camera = *hubs.back();
        {
            Session session("Asked Camera", &camera, CameraFormatInfo(), 30);
            if (round % 2 == 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(round % 5));
        }
        camera.sessionGone = true;
    }
    // A last session whose answer is awaited: the answers before it have come by then.
    WatchfulCamera last;
    {
        Session session("Asked Camera", &last, CameraFormatInfo(), 30);
        ASSERT_TRUE(last.waitForFrames(1));
    }
    for (auto const& camera : hubs)
        EXPECT_EQ(camera->callsAfterDestruction.load(), 0);
}
