// The camera source over the real explorer and hubs: with cameras switched off the test plays the capture session
// through the hub's callback; with them on, the synthetic camera of the capture layer stalls or delivers.

#include "libcore/video/source/camera_source.h"

#include "libcore/media/camera/camera.h"
#include "libcore/media/camera/explorer.h"
#include "libcore/media/camera/hub.h"
#include "libcore/media/image_sample.h"
#include "libcore/video/helpers/painter.h"
#include "libcore/video/source/factory.h"
#include "libcore/video/source/info/camera_info.h"
#include "platform/capture/synthetic_camera.h"
#include "tests/libcore/media/camera/camera_hub_test_support.h"
#include "tests/support/test_main.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <set>

VZ_TEST_MAIN(camera_source)
{
    QGuiApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VezmoraTests"));
    QCoreApplication::setApplicationName(QStringLiteral("camera-source"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace camera_source_test {

namespace synthetic = platform::capture::synthetic;
namespace info = core::video::source::info;
using core::media::Error;
using core::media::camera::Hub;
using core::video::source::Source;
using CameraSource = core::video::source::Camera;
using namespace camera_hub_test;

QString const kTestCamera = QString::fromLatin1(synthetic::defaultDeviceName);

QSharedPointer<CameraSource> makeSource(QString const& name, QRectF crop = QRectF(0, 0, 1, 1))
{
    QSharedPointer<info::CameraInfo> const descriptor(new info::CameraInfo(name));
    descriptor->cropInfo()->setCroppedRect(crop);
    return QSharedPointer<CameraSource>(new CameraSource(nullptr, descriptor, 1));
}

// What draw() leaves in a picture of the target's size.
QImage drawn(Source& source, QSize size = QSize(64, 48), QSizeF* sourceSize = nullptr)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    core::video::helpers::Painter painter(&picture);
    source.draw(&painter, QRectF(QPointF(0, 0), QSizeF(size)), sourceSize, nullptr);
    return picture;
}

// Noise: many different colours where a frame of one colour, or nothing, has one.
int colourCount(QImage const& picture)
{
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            colours.insert(picture.pixel(x, y));
    return int(colours.size());
}

class CameraSourceTest : public ::testing::Test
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

// Connecting without a frame: loading, noise, no text; after ten seconds: failed, with "Timeout." for the user.
TEST_F(CameraSourceTest, ConnectingShowsNoiseUntilTheHubTimesOut)
{
    ExplorerScope scope(&core, clock);
    ASSERT_TRUE(synthetic::stall(synthetic::defaultDeviceUniqueID));
    QSharedPointer<CameraSource> const source = makeSource(kTestCamera);
    EXPECT_EQ(source->state(), Source::Loading);
    EXPECT_GT(colourCount(drawn(*source)), 16);
    EXPECT_TRUE(source->errorMessage().isEmpty()) << "no error while connecting";
    QImage overlay(200, 50, QImage::Format_ARGB32_Premultiplied);
    overlay.fill(Qt::transparent);
    {
        QPainter painter(&overlay);
        source->drawForUser(&painter, overlay.rect());
    }
    EXPECT_EQ(colourCount(overlay), 1);

    clock->advance(10001ms);
    EXPECT_EQ(source->state(), Source::Failed);
    EXPECT_EQ(source->errorMessage(), QStringLiteral("Timeout."));
    {
        QPainter painter(&overlay);
        source->drawForUser(&painter, overlay.rect());
    }
    EXPECT_GT(colourCount(overlay), 1) << "the text is drawn";
    EXPECT_GT(colourCount(drawn(*source)), 16);
}

// Each camera error and the text the user sees for it, in the context "Camera".
TEST_F(CameraSourceTest, EachCameraErrorHasItsText)
{
    ExplorerScope scope(&core, clock);
    scope.explorer()->disableAllCameras();
    QSharedPointer<CameraSource> const source = makeSource(kTestCamera);
    EXPECT_EQ(source->state(), Source::Ready) << "cameras off: the hub reads as connected";
    Hub* const hub = source->client()->hub();
    struct Case
    {
        Error error;
        QString text;
    };
    std::vector<Case> const cases = {
        {Error::DeviceNotConnected, QStringLiteral("Camera not connected.")},
        {Error::DeviceWasDisconnected, QStringLiteral("Camera disconnected.")},
        {Error::DeviceInUse, QStringLiteral("Camera is busy.")},
        {Error::Timeout, QStringLiteral("Timeout.")},
        {Error::NotAuthorizedToUseDevice, QStringLiteral("Vezmora is not allowed to access this device.")},
        {Error::Unknown, QStringLiteral("Unknown error.")},
        {Error::DecodeFailed, QString()},
        {Error::NoError, QString()},
    };
    for (Case const& c : cases) {
        hub->onConnectionFailed(c.error);
        EXPECT_EQ(source->state(), Source::Failed) << int(c.error);
        EXPECT_EQ(source->errorMessage(), c.text) << int(c.error);
    }
    hub->onConnectionStarting();
    EXPECT_EQ(source->state(), Source::Loading);
    hub->onConnectionSuccessed();
    EXPECT_EQ(source->state(), Source::Ready);
}

// The hub's frame through the layer's crop; a failed hub shows noise even with a frame.
TEST_F(CameraSourceTest, DrawsTheHubsFrameThroughTheCrop)
{
    ExplorerScope scope(&core);
    scope.explorer()->disableAllCameras();
    QSharedPointer<CameraSource> const source = makeSource(kTestCamera, QRectF(0.5, 0, 0.5, 1));
    Hub* const hub = source->client()->hub();
    EXPECT_GT(colourCount(drawn(*source)), 16) << "connected without a frame: noise";

    std::shared_ptr<core::media::ImageSample> const frame = captureFrame(*hub, Qt::red, QSize(200, 100));
    {
        QPainter painter(&frame->image());
        painter.fillRect(QRect(100, 0, 100, 100), Qt::blue);
    }
    hub->onVideoFrame(frame);
    EXPECT_EQ(source->currentFrame().get(), frame.get());
    QSizeF sourceSize;
    // The right half, a square, fills a square target.
    QImage const picture = drawn(*source, QSize(64, 64), &sourceSize);
    EXPECT_EQ(sourceSize, QSizeF(100, 100));
    EXPECT_EQ(picture.pixel(2, 2), qRgb(0, 0, 255));
    EXPECT_EQ(picture.pixel(61, 61), qRgb(0, 0, 255));

    // Paused: the frame of the moment stays.
    source->pause();
    hub->onVideoFrame(captureFrame(*hub, Qt::green, QSize(200, 100)));
    EXPECT_EQ(source->currentFrame().get(), frame.get());
    source->play();
    EXPECT_NE(source->currentFrame().get(), frame.get());

    hub->onConnectionFailed(Error::DeviceWasDisconnected);
    EXPECT_GT(colourCount(drawn(*source)), 16);
}

// Cropping at hub level starts from the layer's crop, is shared by every layer of the camera, and when it is
// turned off each layer keeps the crop that was shared.
TEST_F(CameraSourceTest, HubLevelCropStartsFromTheLayersCropAndIsKeptWhenTurnedOff)
{
    ExplorerScope scope(&core);
    scope.explorer()->disableAllCameras();
    QRectF const firstCrop(0, 0, 0.5, 0.5);
    QSharedPointer<CameraSource> const first = makeSource(kTestCamera, firstCrop);
    QSharedPointer<CameraSource> const second = makeSource(kTestCamera);
    QSignalSpy firstChanged(first.data(), &Source::croppedAtHubLevelChanged);

    first->setCroppedAtHubLevel(true);
    first->setCroppedAtHubLevel(true);
    EXPECT_EQ(firstChanged.count(), 1) << "the current value emits nothing";
    EXPECT_TRUE(second->isCroppedAtHubLevel());
    EXPECT_EQ(second->croppedRect(), firstCrop);

    QRectF const shared(0.25, 0.25, 0.5, 0.5);
    second->setCroppedRect(shared);
    EXPECT_EQ(first->croppedRect(), shared);

    second->setCroppedAtHubLevel(false);
    EXPECT_FALSE(first->isCroppedAtHubLevel());
    EXPECT_EQ(first->croppedRect(), shared);
    EXPECT_EQ(second->croppedRect(), shared);
    EXPECT_EQ(first->info()->cropInfo()->croppedRect(), shared) << "kept in the descriptor";

    // Per layer again.
    first->setCroppedRect(QRectF(0, 0, 1, 0.5));
    EXPECT_EQ(second->croppedRect(), shared);
}

TEST_F(CameraSourceTest, AnInactiveSourcePreviewsTheCamera)
{
    ExplorerScope scope(&core);
    scope.explorer()->disableAllCameras();
    QSharedPointer<CameraSource> const source = makeSource(kTestCamera);
    EXPECT_FALSE(source->client()->isPreviewMode());
    source->setActive(false);
    EXPECT_TRUE(source->client()->isPreviewMode());
    source->setActive(true);
    EXPECT_FALSE(source->client()->isPreviewMode());
}

// Through the factory, with the synthetic camera delivering: the size of the opened format and live frames.
TEST_F(CameraSourceTest, FactoryMakesACameraThatShowsTheSyntheticCamera)
{
    ExplorerScope scope(&core);
    QSharedPointer<info::Info> const descriptor(new info::CameraInfo(kTestCamera));
    QSharedPointer<Source> const source = core::video::source::create(&core, descriptor, 4);
    auto* const camera = qobject_cast<CameraSource*>(source.data());
    ASSERT_TRUE(camera);
    EXPECT_EQ(source->type(), info::Type::Camera);
    ASSERT_TRUE(waitFor([&] { return source->state() == Source::Ready && source->currentFrame(); }));
    EXPECT_TRUE(source->frameSize().isValid());
    EXPECT_EQ(source->currentFrame()->size(), source->frameSize());
    EXPECT_LT(colourCount(drawn(*source)), 1000) << "a test pattern, not noise";
}

} // namespace camera_source_test
