// The camera explorer with real hubs and real capture sessions on the synthetic cameras of the capture layer, and
// the clients and the preview renderer that take uses of its hubs.

#include "libcore/media/camera/explorer.h"

#include "libcore/media/camera/camera.h"
#include "libcore/media/camera/hub.h"
#include "libcore/media/camera/preview_renderer.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"
#include "platform/capture/synthetic_camera.h"
#include "tests/libcore/media/camera/camera_hub_test_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

VZ_USE_TEST_MAIN(camera_hub);

namespace camera_explorer_test {

namespace synthetic = platform::capture::synthetic;
using core::media::Error;
using core::media::PixelFormat;
using core::media::camera::Camera;
using core::media::camera::CameraFormatInfo;
using core::media::camera::Explorer;
using core::media::camera::Hub;
using namespace camera_hub_test;

QString const kTestCamera = QString::fromLatin1(synthetic::defaultDeviceName);
QString const kMissingCamera = QStringLiteral("No Such Camera");

// Whether a hub has deleted itself on the explorer's thread. The flag is shared with the connection, which outlives
// this object when the hub does.
class Deletion
{
public:
    explicit Deletion(QObject* object)
    {
        QObject::connect(object, &QObject::destroyed, [done = m_done] { *done = true; });
    }
    bool done() const { return m_done->load(); }

private:
    std::shared_ptr<std::atomic<bool>> m_done = std::make_shared<std::atomic<bool>>(false);
};

// How often a hub has dropped its session; counted on the hub's thread, read on the test's. The count is shared
// with the connection: the hub may outlive this object and drop its session once more as it goes.
class Disconnections
{
public:
    explicit Disconnections(Hub* hub)
    {
        QObject::connect(
            hub, &Hub::disconnected, hub, [count = m_count] { count->fetch_add(1); }, Qt::DirectConnection);
    }
    int count() const { return m_count->load(); }

private:
    std::shared_ptr<std::atomic<int>> m_count = std::make_shared<std::atomic<int>>(0);
};

class CameraExplorerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        synthetic::reset();
        synthetic::setEnabled(true);
    }
    void TearDown() override { synthetic::setEnabled(false); }

    CpuCore core;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

TEST(CameraExplorerSingleton, EachMisuseOfTheSingletonSaysWhat)
{
    auto message = [](auto&& call) -> std::string {
        try {
            call();
        } catch (std::runtime_error const& error) {
            return error.what();
        }
        return "no error";
    };
    EXPECT_EQ(message([] { Explorer::instance(); }), "Camera explorer is not initialized.");
    EXPECT_EQ(message([] { Explorer::deinitialize(); }), "Camera explorer already deinitialized.");
    Explorer::initialize();
    EXPECT_EQ(message([] { Explorer::initialize(); }), "Camera explorer already initialized.");
    EXPECT_TRUE(Explorer::isInitialized());
    Explorer::deinitialize();
    EXPECT_FALSE(Explorer::isInitialized());
    EXPECT_EQ(message([] { Camera camera(QStringLiteral("Any")); }), "Camera explorer is not initialized.");
}

TEST_F(CameraExplorerTest, ListsTheSyntheticCameraWhenItIsSwitchedOn)
{
    ExplorerScope scope(&core);
    EXPECT_TRUE(scope.explorer()->cameraNames().contains(kTestCamera));
    synthetic::setEnabled(false);
    EXPECT_FALSE(scope.explorer()->cameraNames().contains(kTestCamera));
}

TEST_F(CameraExplorerTest, CamerasWithoutAHubAnswerWithDefaultsAndIgnoreSetters)
{
    ExplorerScope scope(&core);
    Explorer* const explorer = scope.explorer();
    CameraFormatInfo format;
    format.resolution = QSize(640, 480);
    format.fps = 30;
    format.colorSpace = PixelFormat::YUY2;
    EXPECT_FALSE(explorer->setCameraFormat(kTestCamera, format));
    explorer->setSyntheticVideoDelay(kTestCamera, 500ms);
    explorer->setCroppedRect(kTestCamera, QRectF(0.1, 0.1, 0.5, 0.5));
    explorer->setCroppedAtHubLevel(kTestCamera, true);
    EXPECT_TRUE(QSettings().allKeys().isEmpty()) << "nothing is written for a camera nobody uses";

    EXPECT_FALSE(explorer->cameraFormat(kTestCamera).isValid());
    EXPECT_EQ(explorer->cameraFormat(kTestCamera).resolution, QSize(-1, -1));
    EXPECT_EQ(explorer->cameraFormat(kTestCamera).fps, -1.0);
    EXPECT_TRUE(explorer->cameraFormat(kTestCamera).forceFormatLock);
    EXPECT_EQ(explorer->actualCameraFormat(kTestCamera).fps, -1.0);
    EXPECT_EQ(explorer->croppedRect(kTestCamera), QRectF(0, 0, 1, 1));
    EXPECT_EQ(explorer->syntheticVideoDelay(kTestCamera), 0ms);
    EXPECT_FALSE(explorer->isCroppedAtHubLevel(kTestCamera));
    EXPECT_TRUE(explorer->cameraCompatibilities(kTestCamera).empty());
    EXPECT_EQ(Explorer::maximalSyntheticVideoDelay(), 2000ms);
    EXPECT_EQ(explorer->settingsPrefix(QStringLiteral("A/B")),
              QStringLiteral("vz/camera_explorer/cameras_settings/A%2FB/"));
}

// Two clients share one hub and one session; the hub goes only with the second, and a camera used again gets a
// new hub that reads the choices back.
TEST_F(CameraExplorerTest, ClientsOfOneCameraShareOneHubUntilTheLastLeaves)
{
    ExplorerScope scope(&core);
    Explorer* const explorer = scope.explorer();
    auto first = std::make_unique<Camera>(kTestCamera);
    auto second = std::make_unique<Camera>(kTestCamera);
    Hub* const hub = first->hub();
    EXPECT_EQ(second->hub(), hub);
    EXPECT_EQ(explorer->userCount(kTestCamera), 2);
    ASSERT_TRUE(waitFor([&] { return hub->state() == Hub::Connected && hub->currentSample(); }));
    EXPECT_EQ(first->state(), Hub::Connected);
    EXPECT_EQ(first->cameraName(), kTestCamera);
    ASSERT_TRUE(waitFor([&] { return first->resolution().isValid(); }));
    EXPECT_FALSE(explorer->cameraCompatibilities(kTestCamera).empty());

    explorer->setSyntheticVideoDelay(kTestCamera, 120ms);
    Deletion deletion(hub);
    first.reset();
    EXPECT_EQ(explorer->hub(kTestCamera), hub);
    EXPECT_EQ(explorer->userCount(kTestCamera), 1);
    second.reset();
    EXPECT_EQ(explorer->hub(kTestCamera), nullptr);
    ASSERT_TRUE(waitFor([&] { return deletion.done(); }));

    Camera again(kTestCamera);
    EXPECT_EQ(again.hub()->syntheticVideoDelay(), 120ms);
}

// The explorer passes the hubs' notices on with the camera's name.
TEST_F(CameraExplorerTest, FormatAndDelayNoticesCarryTheCameraName)
{
    ExplorerScope scope(&core);
    Explorer* const explorer = scope.explorer();
    QSignalSpy formats(explorer, &Explorer::currentCameraFormatChanged);
    QSignalSpy delays(explorer, &Explorer::syntheticVideoDelayChanged);
    Camera camera(kTestCamera);
    ASSERT_TRUE(waitFor([&] { return formats.count() > 0; }));
    EXPECT_EQ(formats.at(0).at(0).toString(), kTestCamera);
    explorer->setSyntheticVideoDelay(kTestCamera, 300ms);
    ASSERT_EQ(delays.count(), 1);
    EXPECT_EQ(delays.at(0).at(0).toString(), kTestCamera);

    // A new format takes effect when the camera is reconnected.
    CameraFormatInfo wanted;
    wanted.resolution = QSize(640, 480);
    wanted.fps = 30;
    wanted.colorSpace = PixelFormat::YUY2;
    ASSERT_TRUE(explorer->setCameraFormat(kTestCamera, wanted));
    explorer->reconnectCamera(kTestCamera);
    ASSERT_TRUE(waitFor([&] { return explorer->actualCameraFormat(kTestCamera).resolution == QSize(640, 480); }));
    EXPECT_EQ(explorer->cameraFormat(kTestCamera), wanted);
}

// A camera that fails, or whose attempt has timed out, is connected again when a client asks for it.
TEST_F(CameraExplorerTest, FailedAndTimedOutHubsReconnectWhenAskedForAgain)
{
    ExplorerScope scope(&core, clock);

    Camera missing(kMissingCamera);
    ASSERT_TRUE(waitFor([&] { return missing.state() == Hub::Failed; }));
    EXPECT_EQ(missing.error(), Error::DeviceNotConnected);
    Disconnections missingDrops(missing.hub());
    {
        Camera another(kMissingCamera);
        EXPECT_EQ(another.hub(), missing.hub());
        // The failed session is dropped and a new attempt fails again.
        ASSERT_TRUE(waitFor([&] { return missingDrops.count() == 1 && missing.state() == Hub::Failed; }));
        EXPECT_EQ(missing.error(), Error::DeviceNotConnected);
    }

    // A camera that never delivers a frame: the attempt times out on the test's clock.
    ASSERT_TRUE(synthetic::stall(synthetic::defaultDeviceUniqueID));
    Camera stalled(kTestCamera);
    Disconnections disconnected(stalled.hub());
    clock->advance(10001ms);
    EXPECT_EQ(stalled.state(), Hub::Failed);
    EXPECT_EQ(stalled.error(), Error::Timeout);
    Camera retry(kTestCamera);
    EXPECT_EQ(retry.state(), Hub::Connecting);
    ASSERT_TRUE(waitFor([&] { return disconnected.count() == 1; })) << "the old session went first";
    ASSERT_TRUE(synthetic::resume(synthetic::defaultDeviceUniqueID));
    ASSERT_TRUE(waitFor([&] { return retry.state() == Hub::Connected; }));
}

// Rendering off: cameras are switched off; a camera asked for meanwhile reads as connected without frames and
// connects when rendering resumes.
TEST_F(CameraExplorerTest, DisabledCamerasReadConnectedAndConnectWhenEnabled)
{
    ExplorerScope scope(&core);
    Explorer* const explorer = scope.explorer();
    Camera running(kMissingCamera);
    ASSERT_TRUE(waitFor([&] { return running.state() == Hub::Failed; }));
    Disconnections disconnected(running.hub());

    explorer->disableAllCameras();
    explorer->disableAllCameras();
    EXPECT_FALSE(explorer->areCamerasEnabled());
    ASSERT_TRUE(waitFor([&] { return disconnected.count() >= 1; }));
    waitFor([] { return false; }, 100);
    EXPECT_EQ(disconnected.count(), 1) << "the second call queued nothing";

    Camera later(kTestCamera);
    EXPECT_EQ(later.state(), Hub::Connected);
    waitFor([] { return false; }, 300);
    EXPECT_FALSE(later.currentSample()) << "no session while cameras are off";

    explorer->enableAllCameras();
    EXPECT_EQ(later.state(), Hub::Connecting);
    ASSERT_TRUE(waitFor([&] { return later.state() == Hub::Connected && later.currentSample(); }));
    explorer->enableAllCameras();
    EXPECT_EQ(later.state(), Hub::Connected) << "enabling enabled cameras starts nothing";
}

// A client freezes the frame it last saw, alone.
TEST_F(CameraExplorerTest, PausingOneClientFreezesItsFrameOnly)
{
    ExplorerScope scope(&core);
    scope.explorer()->disableAllCameras();
    Camera first(kTestCamera);
    Camera second(kTestCamera);
    Hub* const hub = first.hub();

    first.pause();
    EXPECT_TRUE(first.isPaused());
    std::shared_ptr<core::media::ImageSample> const red = captureFrame(*hub, Qt::red);
    hub->onVideoFrame(red);
    EXPECT_FALSE(first.currentSample()) << "paused before any frame: nothing to show";
    EXPECT_EQ(second.currentSample().get(), red.get());

    first.play();
    EXPECT_EQ(first.currentSample().get(), red.get());
    first.pause();
    std::shared_ptr<core::media::ImageSample> const blue = captureFrame(*hub, Qt::blue);
    hub->onVideoFrame(blue);
    first.pause();
    EXPECT_EQ(first.currentSample().get(), red.get()) << "a second pause keeps the first frame";
    EXPECT_EQ(second.currentSample().get(), blue.get());
    first.play();
    EXPECT_FALSE(first.isPaused());
    EXPECT_EQ(first.currentSample().get(), blue.get());
}

TEST_F(CameraExplorerTest, ClientRelaysPreviewModeAndHubLevelCrop)
{
    ExplorerScope scope(&core);
    scope.explorer()->disableAllCameras();
    Camera client(kTestCamera);
    QSignalSpy preview(&client, &Camera::previewModeChanged);
    QSignalSpy crop(&client, &Camera::croppedAtHubLevelChanged);
    client.setPreviewMode(true);
    client.setPreviewMode(true);
    ASSERT_EQ(preview.count(), 1);
    EXPECT_TRUE(preview.at(0).at(0).toBool());
    client.setPreviewMode(false);
    EXPECT_EQ(preview.count(), 2);

    client.setCroppedRect(QRectF(0.5, 0, 0.5, 1));
    client.setCroppedAtHubLevel(true);
    ASSERT_EQ(crop.count(), 1);
    EXPECT_EQ(crop.at(0).at(1).toRectF(), QRectF(0.5, 0, 0.5, 1));
    EXPECT_TRUE(scope.explorer()->isCroppedAtHubLevel(kTestCamera));
    EXPECT_EQ(client.croppedRect(), QRectF(0.5, 0, 0.5, 1));
}

// The preview renderer: a picture fitted and centred, nothing for an empty target, and the hub released with it.
TEST_F(CameraExplorerTest, PreviewRendererFitsTheFrameAndReleasesTheHub)
{
    ExplorerScope scope(&core);
    Explorer* const explorer = scope.explorer();
    explorer->disableAllCameras();
    auto renderer = std::make_unique<core::media::camera::PreviewRenderer>(kTestCamera, nullptr);
    Hub* const hub = explorer->hub(kTestCamera);
    ASSERT_TRUE(hub);

    QImage target(400, 400, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    {
        QPainter painter(&target);
        renderer->draw(painter, QRect(0, 0, 400, 400));
    }
    EXPECT_EQ(target.pixel(200, 200), qRgba(0, 0, 0, 0)) << "no frame yet: nothing drawn";

    hub->onVideoFrame(captureFrame(*hub, Qt::red, QSize(1920, 1080)));
    {
        QPainter painter(&target);
        renderer->draw(painter, QRect(10, 10, 0, 0));
    }
    EXPECT_EQ(target.pixel(10, 10), qRgba(0, 0, 0, 0)) << "an empty target draws nothing";
    {
        QPainter painter(&target);
        renderer->draw(painter, QRect(0, 0, 400, 400));
    }
    // 400 x 225, with 175 rows left over: 87 above.
    EXPECT_EQ(qAlpha(target.pixel(200, 86)), 0);
    EXPECT_EQ(target.pixel(200, 87), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(0, 311), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(target.pixel(200, 312)), 0);
    EXPECT_EQ(explorer->userCount(kTestCamera), 1) << "the renderer is a user, not a client";

    Deletion deletion(hub);
    renderer.reset();
    EXPECT_EQ(explorer->hub(kTestCamera), nullptr);
    ASSERT_TRUE(waitFor([&] { return deletion.done(); }));
}

TEST_F(CameraExplorerTest, PreviewOfAMissingCameraShowsNothingAndItsHubFails)
{
    ExplorerScope scope(&core);
    core::media::camera::PreviewRenderer renderer(kMissingCamera, nullptr);
    Hub* const hub = scope.explorer()->hub(kMissingCamera);
    ASSERT_TRUE(waitFor([&] { return hub->state() == Hub::Failed; }));
    EXPECT_EQ(hub->error(), Error::DeviceNotConnected);
    QImage target(64, 64, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    renderer.draw(painter, target.rect());
    EXPECT_EQ(target.pixel(32, 32), qRgba(0, 0, 0, 0));
}

// How many different frames the hub shows within a time: the session thins frames out to five a second in preview
// mode, at least 200 ms apart, so 1.5 s of preview can show no more than 9.
int framesShownWithin(Hub* hub, int milliseconds)
{
    std::set<long long> stamps;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        if (std::shared_ptr<core::media::IVideoSample> const frame = hub->currentSample())
            stamps.insert(frame->startTime().count());
        waitFor([] { return false; }, 3);
    }
    return int(stamps.size());
}

// The session previews while no client shows the camera live, also while nobody but a preview renderer uses it.
TEST_F(CameraExplorerTest, SessionPreviewsWhileEveryClientOnlyPreviews)
{
    ExplorerScope scope(&core);
    Explorer* const explorer = scope.explorer();
    auto renderer = std::make_unique<core::media::camera::PreviewRenderer>(kTestCamera, nullptr);
    Hub* const hub = explorer->hub(kTestCamera);
    ASSERT_TRUE(waitFor([&] { return hub->currentSample() != nullptr; }));
    EXPECT_LE(framesShownWithin(hub, 1500), 9) << "no clients: preview";

    auto live = std::make_unique<Camera>(kTestCamera);
    EXPECT_GE(framesShownWithin(hub, 1500), 12) << "one client shows it live";
    live->setPreviewMode(true);
    EXPECT_LE(framesShownWithin(hub, 1500), 9) << "its only client previews";
    {
        Camera other(kTestCamera);
        EXPECT_GE(framesShownWithin(hub, 1500), 12) << "a second client shows it live";
        // Removing a client that was never added (one of another camera) changes nothing.
        Camera stranger(kMissingCamera);
        stranger.setPreviewMode(true);
        hub->removeClient(&stranger);
        EXPECT_GE(framesShownWithin(hub, 1500), 12);
    }
    EXPECT_LE(framesShownWithin(hub, 1500), 9) << "the live client left";
}

// A second connect while a session runs is refused; the running session goes on.
TEST_F(CameraExplorerTest, ASecondConnectIsRefusedAndTheSessionKept)
{
    ExplorerScope scope(&core);
    Camera client(kTestCamera);
    Hub* const hub = client.hub();
    ASSERT_TRUE(waitFor([&] { return hub->state() == Hub::Connected; }));
    Disconnections disconnected(hub);
    std::vector<test_support::LogRecord> const records = test_support::recordsLoggedBy([&] {
        std::atomic<bool> done{false};
        QMetaObject::invokeMethod(
            hub,
            [&] {
                hub->connect(CameraFormatInfo(), 30, 0ms);
                done = true;
            },
            Qt::QueuedConnection);
        ASSERT_TRUE(waitFor([&] { return done.load(); }));
    });
    bool refused = false;
    for (test_support::LogRecord const& record : records)
        refused = refused || record.text.find("Camera is already started.") != std::string::npos;
    EXPECT_TRUE(refused);
    EXPECT_EQ(disconnected.count(), 0);
    std::shared_ptr<core::media::IVideoSample> const before = hub->currentSample();
    ASSERT_TRUE(waitFor([&] { return hub->currentSample() != before; })) << "frames still arrive";
}

} // namespace camera_explorer_test
