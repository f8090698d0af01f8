// The IP-camera kind of source on MJPEG cameras of tests/support/mjpeg_server.py: its states, pictures, noise and
// text, the crop its layers share, its credentials, and a camera that goes away and comes back.

#include "libcore/media/ip_camera/connector.h"
#include "libcore/network/http.h"
#include "libcore/settings/ip_camera.h"
#include "libcore/settings/settings.h"
#include "libcore/video/helpers/painter.h"
#include "libcore/video/source/info/ip_camera_info.h"
#include "libcore/video/source/ip_camera_source.h"
#include "tests/libcore/video/source/ip_camera/ip_camera_source_fixture.h"
#include "tests/support/background_process.h"
#include "tests/support/eventually.h"
#include "tests/support/http_servers.h"
#include "tests/support/neutral_core.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

VZ_USE_TEST_MAIN(gui_application);

namespace ip_camera_source_test {

using core::video::source::IPCamera;
using core::video::source::Source;
using test_support::eventuallyRunningEvents;

class CurlEnvironmentOfSource : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_EQ(core::network::init(), 0); }
    void TearDown() override { core::network::deinit(); }
};

::testing::Environment* const kCurlEnvironment = ::testing::AddGlobalTestEnvironment(new CurlEnvironmentOfSource);

using ip_camera_source_fixture::Camera;
using ip_camera_source_fixture::kCameraColour;

class IPCameraSourceTest : public ::testing::Test
{
protected:
    void SetUp() override { core::media::ip_camera::initializeConnector(); }
    void TearDown() override { core::media::ip_camera::deinitializeConnector(); }

    void addCamera(QString const& name, QString const& url, bool authorization = false, QString login = {},
                   QString password = {}, int bufferMs = 0)
    {
        core::settings::IPCameraDescriptor entry;
        entry.name = name;
        entry.url = url;
        entry.authorization = authorization;
        entry.login = login;
        entry.password = password;
        entry.timeBufferMs = bufferMs;
        ASSERT_TRUE(core::settings::globalSettings()->ipcamera()->addCamera(entry));
    }

    std::unique_ptr<IPCamera> layer(QString const& name)
    {
        QSharedPointer<core::video::source::info::IPCameraInfo> info(new core::video::source::info::IPCameraInfo(name));
        return std::make_unique<IPCamera>(&core, info, 1);
    }

    test_support::NeutralCore core;
};

QImage drawn(Source& source, QSize size = QSize(320, 240))
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    core::video::helpers::Painter painter(&picture);
    source.draw(&painter, QRectF(QPointF(0, 0), QSizeF(size)), nullptr, nullptr);
    return picture;
}

QImage overlay(Source& source, QColor ground)
{
    QImage picture(QSize(320, 240), QImage::Format_ARGB32_Premultiplied);
    picture.fill(ground);
    QPainter painter(&picture);
    source.drawForUser(&painter, picture.rect());
    return picture;
}

int colourCount(QImage const& picture)
{
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2)
            colours.insert(picture.pixel(x, y));
    return int(colours.size());
}

bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

// Checks a failed layer: noise in the frame, the text over both themes' grounds, pictures kept.
void expectNotResponding(IPCamera& source, QString const& picture)
{
    EXPECT_EQ(source.state(), Source::Failed);
    QImage const frame = drawn(source);
    EXPECT_GT(colourCount(frame), 20) << "noise";
    test_support::keepPicture(frame, picture + "_noise");
    for (auto const& [theme, ground] :
         {std::pair{"dark", QColor(40, 40, 48)}, std::pair{"light", QColor(236, 236, 240)}}) {
        QImage const user = overlay(source, ground);
        EXPECT_GT(colourCount(user), 1) << theme;
        test_support::keepPicture(user, picture + "_text_" + theme);
    }
}

// The stream's state as the layer's: connecting, playing, failed, and a camera the settings do not know.
TEST_F(IPCameraSourceTest, StatesPicturesAndNoise)
{
    Camera camera;
    addCamera("Playing", camera.url());
    addCamera("Silent", camera.url("silent=1"));
    addCamera("Refused", camera.url("status=401"));

    auto const playing = layer("Playing");
    auto const silent = layer("Silent");
    auto const refused = layer("Refused");
    auto const unknown = layer("Not in the settings");
    EXPECT_EQ(playing->url(), camera.url());
    EXPECT_TRUE(playing->isCroppedAtHubLevel());
    ASSERT_TRUE(eventuallyRunningEvents([&] { return playing->state() == Source::Ready; }, 10000));
    ASSERT_TRUE(eventuallyRunningEvents([&] { return refused->state() == Source::Failed; }, 10000));
    EXPECT_EQ(silent->state(), Source::Loading);
    EXPECT_EQ(unknown->state(), Source::Failed);
    EXPECT_TRUE(unknown->url().isEmpty());

    // The first draws may find nothing due yet, and show noise.
    ASSERT_TRUE(
        eventuallyRunningEvents([&] { return near(drawn(*playing).pixelColor(80, 120), kCameraColour); }, 5000));
    QImage const picture = drawn(*playing);
    test_support::keepPicture(picture, "ip_camera_playing");
    EXPECT_TRUE(near(picture.pixelColor(80, 120), kCameraColour)) << picture.pixelColor(80, 120).name().toStdString();
    EXPECT_EQ(playing->frameSize(), QSize(320, 240));
    EXPECT_NE(playing->currentFrame(), nullptr);
    EXPECT_FALSE(playing->hasAudio());
    EXPECT_EQ(colourCount(overlay(*playing, Qt::black)), 1) << "no text while playing";

    // Before a first picture, too, the layer shows noise.
    EXPECT_GT(colourCount(drawn(*silent)), 20);
    expectNotResponding(*refused, "ip_camera_refused");
    expectNotResponding(*unknown, "ip_camera_unknown");

    std::vector<float> sound(2 * 441, 1.0f);
    playing->readAudio(sound.data(), 441);
    EXPECT_EQ(sound[0], 0.0f) << "a camera without sound gives silence";
}

// The crop belongs to the camera's hub: set on one layer, the other layer shows it too.
TEST_F(IPCameraSourceTest, TwoLayersShareOneCrop)
{
    Camera camera;
    addCamera("Shared", camera.url());
    auto const first = layer("Shared");
    auto const second = layer("Shared");
    ASSERT_TRUE(eventuallyRunningEvents([&] { return second->state() == Source::Ready; }, 10000));
    QRectF const rightHalf(0.5, 0, 0.5, 1);
    first->setCroppedRect(rightHalf);
    EXPECT_EQ(second->croppedRect(), rightHalf);
    // The right half (green) alone, kept in its proportions in the middle of the target.
    ASSERT_TRUE(
        eventuallyRunningEvents([&] { return near(drawn(*second).pixelColor(160, 120), QColor(30, 200, 30)); }, 5000));
    QImage const picture = drawn(*second);
    test_support::keepPicture(picture, "ip_camera_shared_crop");
    for (int x = 0; x < picture.width(); x += 4)
        EXPECT_FALSE(near(picture.pixelColor(x, 120), kCameraColour)) << x;
    EXPECT_EQ(core::settings::globalSettings()->ipcamera()->croppedRectForCamera("Shared"), rightHalf);
}

// Credentials stored with authorisation off are not sent; with it on they open a camera that asks for them.
TEST_F(IPCameraSourceTest, CredentialsOnlyWithAuthorisation)
{
    Camera camera;
    addCamera("Open", camera.url("open=1"), false, "admin", "hunter2");
    addCamera("Locked", camera.url("auth=admin:hunter2"), true, "admin", "hunter2");
    auto const open = layer("Open");
    auto const locked = layer("Locked");
    ASSERT_TRUE(eventuallyRunningEvents([&] { return open->state() == Source::Ready; }, 10000));
    ASSERT_TRUE(eventuallyRunningEvents([&] { return locked->state() == Source::Ready; }, 10000));
    EXPECT_EQ(camera.authorizations("open=1"), std::vector<std::string>{"-"});
    // The first request of the other goes without, to learn which scheme the camera asks for.
    std::vector<std::string> const asked = camera.authorizations("auth=");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), "Basic YWRtaW46aHVudGVyMg==");
}

// A camera that loses power: failed, noise and the text; back on the same port, the layer plays again within the
// retry interval without being made anew.
TEST_F(IPCameraSourceTest, FailedCameraIsTriedAgain)
{
    auto camera = std::make_unique<Camera>();
    addCamera("Flaky", camera->url());
    auto const source = layer("Flaky");
    ASSERT_TRUE(eventuallyRunningEvents([&] { return source->state() == Source::Ready; }, 10000));
    camera->kill();
    ASSERT_TRUE(eventuallyRunningEvents([&] { return source->state() == Source::Failed; }, 10000));
    expectNotResponding(*source, "ip_camera_gone");
    // Tries while it stays away fail again and change nothing for the layer.
    source->setRetryInterval(std::chrono::milliseconds(200));
    EXPECT_FALSE(eventuallyRunningEvents([&] { return source->state() != Source::Failed; }, 1000));
    source->setRetryInterval(IPCamera::kRetryInterval);

    camera->start();
    auto const back = std::chrono::steady_clock::now();
    ASSERT_TRUE(eventuallyRunningEvents([&] { return source->state() == Source::Ready; }, 8000));
    EXPECT_LE(std::chrono::steady_clock::now() - back, std::chrono::milliseconds(6500));
    ASSERT_TRUE(eventuallyRunningEvents([&] { return near(drawn(*source).pixelColor(80, 120), kCameraColour); }, 5000));
    test_support::keepPicture(drawn(*source), "ip_camera_back");
}

} // namespace ip_camera_source_test
