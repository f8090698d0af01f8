// The cameras' facade on a real engine root with the synthetic cameras: what an open camera offers, storing a
// format into the camera's settings and reopening the camera in it, damaged stored formats read as the automatic
// one, the video delay clamped, reported and holding the camera's frames back, and a camera that is not open
// answering with defaults.

#include "core/facade/cameras.h"

#include "core/facade/facades.h"
#include "libcore/media/camera/camera.h"
#include "libcore/media/camera/explorer.h"
#include "libcore/media/camera/hub.h"
#include "libcore/media/image_sample.h"
#include "platform/capture/synthetic_camera.h"
#include "tests/support/engine_root.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <set>

VZ_USE_TEST_MAIN(gui_application);

namespace cameras_facade_test {

namespace synthetic = platform::capture::synthetic;
using core::facade::CameraFormat;
using core::facade::CameraOffer;
using core::media::PixelFormat;

QString const kCamera = QString::fromLatin1(synthetic::defaultDeviceName);
// A camera that offers motion JPEG at 1280 x 720 at 30 and at 15 frames a second, and YUYV at 640 x 480.
QString const kFormatCamera = QStringLiteral("Format Camera");
std::string const kFormatCameraID = "format-camera";

class CamerasFacade : public ::testing::Test
{
protected:
    void SetUp() override
    {
        synthetic::reset();
        synthetic::setEnabled(true);
        synthetic::addDevice(kFormatCamera.toStdString(), kFormatCameraID,
                             {synthetic::makeFormat(V4L2_PIX_FMT_MJPEG, 1280, 720, {{30, 30}, {15, 15}}),
                              synthetic::makeFormat(V4L2_PIX_FMT_YUYV, 640, 480, {{1, 30}})});
        // Cameras run only while the engine renders, as it does while the main window is shown.
        root.root->onMainWindowShown();
    }
    void TearDown() override
    {
        user.reset();
        synthetic::setEnabled(false);
    }

    // Opens the camera as a layer showing it would, and waits until it runs and has reported its formats.
    bool openCamera(QString const& name = kCamera)
    {
        user = std::make_unique<core::media::camera::Camera>(name);
        return test_support::eventuallyRunningEvents(
            [&] { return !cameras.offers(name).empty() && cameras.actualFormat(name).isValid(); });
    }

    static QString settingsKey(QString const& key, QString const& name = kCamera)
    {
        return core::media::camera::Explorer::instance()->settingsPrefix(name) + key;
    }

    test_support::Root root;
    core::facade::Facades facades{*root.root};
    core::facade::Cameras& cameras = facades.cameras();
    std::unique_ptr<core::media::camera::Camera> user;
};

TEST_F(CamerasFacade, ACameraNobodyOpenedAnswersWithDefaultsAndIgnoresSetters)
{
    EXPECT_TRUE(cameras.offers(kCamera).empty());
    EXPECT_FALSE(cameras.storedFormat(kCamera).isValid());
    EXPECT_FALSE(cameras.actualFormat(kCamera).isValid());
    EXPECT_EQ(cameras.delayMs(kCamera), 0);
    CameraFormat format;
    format.resolution = QSize(640, 480);
    format.fps = 30;
    format.pixelFormat = PixelFormat::YUY2;
    EXPECT_FALSE(cameras.storeFormat(kCamera, format));
    cameras.setDelayMs(kCamera, 300);
    cameras.reopen(kCamera);
    EXPECT_EQ(cameras.delayMs(kCamera), 0);
    EXPECT_FALSE(QSettings().contains(settingsKey(QStringLiteral("video_fps"))));
}

// The offers are the device's own: five pixel formats at three sizes, each with whole rates.
TEST_F(CamerasFacade, AnOpenCameraOffersItsFormats)
{
    ASSERT_TRUE(openCamera());
    std::vector<CameraOffer> const offers = cameras.offers(kCamera);
    std::set<PixelFormat> formats;
    std::set<std::pair<int, int>> sizes;
    for (CameraOffer const& offer : offers) {
        formats.insert(offer.pixelFormat);
        sizes.insert({offer.resolution.width(), offer.resolution.height()});
    }
    EXPECT_GE(formats.size(), 5u);
    EXPECT_TRUE(sizes.count({1280, 720}));
    EXPECT_TRUE(sizes.count({640, 480}));
    EXPECT_TRUE(sizes.count({1920, 1080}));
}

// A stored motion-JPEG 1280 x 720 at 15 lands in the camera's four keys; reopened, the camera says so in its log
// and runs at that rate.
TEST_F(CamerasFacade, AStoredFormatIsKeptAndTheReopenedCameraRunsInIt)
{
    ASSERT_TRUE(openCamera(kFormatCamera));
    QSignalSpy changes(&cameras, &core::facade::Cameras::actualFormatChanged);
    CameraFormat wanted;
    wanted.resolution = QSize(1280, 720);
    wanted.fps = 15;
    wanted.pixelFormat = PixelFormat::MJPG;
    wanted.forceFormatLock = false;

    std::vector<test_support::LogRecord> const records = test_support::recordsLoggedBy([&] {
        ASSERT_TRUE(cameras.storeFormat(kFormatCamera, wanted));
        cameras.reopen(kFormatCamera);
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
            CameraFormat const actual = cameras.actualFormat(kFormatCamera);
            return actual.pixelFormat == PixelFormat::MJPG && actual.resolution == QSize(1280, 720) &&
                   std::lround(actual.fps) == 15;
        }));
    });
    EXPECT_EQ(cameras.storedFormat(kFormatCamera), wanted);
    EXPECT_EQ(std::lround(cameras.actualFormat(kFormatCamera).fps), 15);
    EXPECT_FALSE(changes.isEmpty());
    EXPECT_EQ(changes.last().at(0).toString(), kFormatCamera);
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](test_support::LogRecord const& record) {
        return record.text == "Camera init: " + kFormatCamera.toStdString() +
                                  ", format: " + core::media::formatToString(PixelFormat::MJPG).toStdString();
    }));

    QSettings settings;
    EXPECT_EQ(settings.value(settingsKey(QStringLiteral("video_color_space"), kFormatCamera)).toString(),
              core::media::formatToString(PixelFormat::MJPG));
    EXPECT_EQ(settings.value(settingsKey(QStringLiteral("video_resolution_size"), kFormatCamera)).toSize(),
              QSize(1280, 720));
    EXPECT_EQ(settings.value(settingsKey(QStringLiteral("video_fps"), kFormatCamera)).toDouble(), 15.0);
    EXPECT_EQ(settings.value(settingsKey(QStringLiteral("force_format_lock"), kFormatCamera)).toBool(), false);

    // The device's own count of frames drawn: 30 more take two seconds at 15 a second.
    std::string const id = kFormatCameraID;
    std::uint64_t const start = synthetic::framesProduced(id);
    ASSERT_TRUE(test_support::eventually([&] { return synthetic::framesProduced(id) > start; }));
    std::uint64_t const first = synthetic::framesProduced(id);
    auto const begun = std::chrono::steady_clock::now();
    ASSERT_TRUE(test_support::eventually([&] { return synthetic::framesProduced(id) >= first + 30; }, 10000));
    double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    double const rate = double(synthetic::framesProduced(id) - first) / seconds;
    EXPECT_NEAR(rate, 15.0, 1.0);

    // Back to automatic: stored as such, and the camera chooses its format again.
    ASSERT_TRUE(cameras.storeFormat(kFormatCamera, CameraFormat::automatic(true)));
    cameras.reopen(kFormatCamera);
    EXPECT_FALSE(cameras.storedFormat(kFormatCamera).isValid());
    EXPECT_EQ(settings.value(settingsKey(QStringLiteral("video_fps"), kFormatCamera)).toDouble(), -1.0);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return cameras.actualFormat(kFormatCamera).isValid(); }));
}

// Stored values a camera cannot run in are read as the automatic format, before the camera is opened.
TEST_F(CamerasFacade, DamagedStoredFormatsReadAsAutomatic)
{
    struct Case
    {
        char const* name;
        QVariant pixelFormat;
        QVariant size;
        QVariant fps;
    };
    QString const mjpeg = core::media::formatToString(PixelFormat::MJPG);
    Case const cases[] = {
        {"negative size", mjpeg, QSize(-1280, 720), 30.0},
        {"rate not a number", mjpeg, QSize(1280, 720), std::numeric_limits<double>::quiet_NaN()},
        {"huge rate", mjpeg, QSize(1280, 720), 1e12},
        {"infinite rate", mjpeg, QSize(1280, 720), std::numeric_limits<double>::infinity()},
        {"unknown pixel format", QStringLiteral("NOPE"), QSize(1280, 720), 30.0},
        {"rate of text", mjpeg, QSize(1280, 720), QStringLiteral("fast")},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QSettings settings;
            settings.setValue(settingsKey(QStringLiteral("video_color_space")), c.pixelFormat);
            settings.setValue(settingsKey(QStringLiteral("video_resolution_size")), c.size);
            settings.setValue(settingsKey(QStringLiteral("video_fps")), c.fps);
            settings.setValue(settingsKey(QStringLiteral("force_format_lock")), false);
        }
        ASSERT_TRUE(openCamera());
        CameraFormat const stored = cameras.storedFormat(kCamera);
        EXPECT_FALSE(stored.isValid());
        EXPECT_EQ(stored, CameraFormat::automatic(false));
        user.reset();
        ASSERT_TRUE(test_support::eventuallyRunningEvents(
            [&] { return core::media::camera::Explorer::instance()->hub(kCamera) == nullptr; }));
    }
}

// The delay is clamped into 0 to 2 seconds, reported at once with the camera's name, and kept.
TEST_F(CamerasFacade, TheDelayIsClampedReportedAndStored)
{
    ASSERT_TRUE(openCamera());
    EXPECT_EQ(core::facade::Cameras::maximalDelayMs(), 2000);
    QSignalSpy delays(&cameras, &core::facade::Cameras::delayChanged);
    struct Case
    {
        std::int64_t asked;
        std::int64_t kept;
    };
    for (Case const c : {Case{500, 500}, Case{5000, 2000}, Case{-20, 0}, Case{15, 15}}) {
        SCOPED_TRACE(c.asked);
        int const before = delays.count();
        cameras.setDelayMs(kCamera, c.asked);
        EXPECT_EQ(cameras.delayMs(kCamera), c.kept);
        ASSERT_EQ(delays.count(), before + 1) << "reported before the call returns";
        EXPECT_EQ(delays.last().at(0).toString(), kCamera);
        EXPECT_EQ(QSettings().value(settingsKey(QStringLiteral("synthetic_video_delay_in_ms"))).toLongLong(), c.kept);
    }
}

// How many frames the camera's latest frame lags behind the device's own count: the pattern's counter read from
// the hub's frame, against the frames drawn; nullopt when the frame cannot be read.
std::optional<std::int64_t> framesBehind(QString const& camera, std::string const& id)
{
    core::media::camera::Hub* const hub = core::media::camera::Explorer::instance()->hub(camera);
    std::shared_ptr<core::media::IVideoSample> const sample = hub ? hub->currentSample() : nullptr;
    auto* const image = dynamic_cast<core::media::ImageSample*>(sample.get());
    if (!image || !image->data())
        return std::nullopt;
    std::optional<std::uint32_t> counter;
    switch (image->format()) {
    case PixelFormat::ARGB32:
    case PixelFormat::ARGB32_Premultiplied:
    case PixelFormat::RGB32:
        counter = synthetic::readFrameCounter(image->data(), image->size().width(), image->size().height(),
                                              std::size_t(image->stride(0)));
        break;
    default:
        return std::nullopt;
    }
    if (!counter)
        return std::nullopt;
    return std::int64_t(synthetic::framesProduced(id)) - std::int64_t(*counter);
}

// The median lag of several reads a frame apart.
std::optional<std::int64_t> medianFramesBehind(QString const& camera, std::string const& id)
{
    std::vector<std::int64_t> lags;
    for (int i = 0; i < 9; ++i) {
        std::uint64_t const drawn = synthetic::framesProduced(id);
        if (!test_support::eventuallyRunningEvents([&] { return synthetic::framesProduced(id) > drawn; }))
            return std::nullopt;
        std::optional<std::int64_t> const lag = framesBehind(camera, id);
        if (!lag)
            return std::nullopt;
        lags.push_back(*lag);
    }
    std::sort(lags.begin(), lags.end());
    return lags[lags.size() / 2];
}

// 500 ms of delay at 30 frames a second hold the camera's frames 15 frames further back.
TEST_F(CamerasFacade, TheDelayHoldsTheCamerasFramesBack)
{
    ASSERT_TRUE(openCamera(kFormatCamera));
    CameraFormat thirty;
    thirty.resolution = QSize(1280, 720);
    thirty.fps = 30;
    thirty.pixelFormat = PixelFormat::MJPG;
    ASSERT_TRUE(cameras.storeFormat(kFormatCamera, thirty));
    cameras.reopen(kFormatCamera);
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return std::lround(cameras.actualFormat(kFormatCamera).fps) == 30; }));
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return framesBehind(kFormatCamera, kFormatCameraID).has_value(); }));
    std::optional<std::int64_t> const undelayed = medianFramesBehind(kFormatCamera, kFormatCameraID);
    ASSERT_TRUE(undelayed);

    cameras.setDelayMs(kFormatCamera, 500);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
        std::optional<std::int64_t> const lag = framesBehind(kFormatCamera, kFormatCameraID);
        return lag && *lag >= *undelayed + 12;
    }));
    std::optional<std::int64_t> const delayed = medianFramesBehind(kFormatCamera, kFormatCameraID);
    ASSERT_TRUE(delayed);
    EXPECT_NEAR(double(*delayed - *undelayed), 15.0, 3.0);
}

} // namespace cameras_facade_test
