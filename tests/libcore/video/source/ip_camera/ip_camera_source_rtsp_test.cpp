// The IP-camera kind on GStreamer's RTSP camera with digest authentication: the right account plays the counter,
// a wrong one is "not responding", and the sound of the camera reaches the layer's reads.

#include "libcore/media/ip_camera/connector.h"
#include "libcore/media/ip_camera/hub.h"
#include "libcore/settings/ip_camera.h"
#include "libcore/settings/settings.h"
#include "libcore/video/helpers/painter.h"
#include "libcore/video/source/info/ip_camera_info.h"
#include "libcore/video/source/ip_camera_source.h"
#include "tests/platform/av/movie_fixtures.h"
#include "tests/support/eventually.h"
#include "tests/support/neutral_core.h"
#include "tests/support/pictures.h"
#include "tests/support/rtsp_camera.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

// Each test stores a camera entry in the global settings, builds an IPCamera layer that refers to
// it by name, and runs the event loop until the layer reaches the awaited state. Drawing the layer
// into an image and reading the frame number back out of it shows whether the stream really plays.
// The state alone is not taken as proof of a picture, so the tests look at pixels, and one also at
// sound samples.
VZ_USE_TEST_MAIN(gui_application);

namespace ip_camera_source_rtsp_test {

using core::video::source::IPCamera;
using core::video::source::Source;
using test_support::eventuallyRunningEvents;

// The connector has to be up before a layer is made and stay up until the last one is gone. Layers
// are locals of the test bodies, so they are destroyed before TearDown runs, while core, a member,
// outlives them.
class IPCameraSourceRtsp : public ::testing::Test
{
protected:
    void SetUp() override { core::media::ip_camera::initializeConnector(); }
    void TearDown() override { core::media::ip_camera::deinitializeConnector(); }

    // The entry goes into the settings before the layer is built, because the info object carries
    // just the name. The result of addCamera is checked with EXPECT_TRUE since gtest's ASSERT
    // macros cannot be used in a function that returns a value. The layer keeps to the fixture's
    // core and must not outlive the test.
    std::unique_ptr<IPCamera> layer(QString const& name, QString const& url, QString const& login,
                                    QString const& password)
    {
        core::settings::IPCameraDescriptor entry;
        entry.name = name;
        entry.url = url;
        entry.authorization = true;
        entry.login = login;
        entry.password = password;
        entry.timeBufferMs = 0;
        entry.streamUsingTCP = true;
        EXPECT_TRUE(core::settings::globalSettings()->ipcamera()->addCamera(entry));
        QSharedPointer<core::video::source::info::IPCameraInfo> info(new core::video::source::info::IPCameraInfo(name));
        return std::make_unique<IPCamera>(&core, info, 1);
    }

    test_support::NeutralCore core;
};

// The image starts out transparent, so whatever colour it holds afterwards was put there by the
// source's draw.
QImage drawnPicture(Source& source)
{
    QImage picture(QSize(320, 240), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    core::video::helpers::Painter painter(&picture);
    source.draw(&painter, QRectF(0, 0, 320, 240), nullptr, nullptr);
    return picture;
}

TEST_F(IPCameraSourceRtsp, DigestAccountDecides)
{
    test_support::RtspCameraOptions options;
    options.user = "operator";
    options.password = "d1gest-pw";
    test_support::RtspCamera camera(options);
    QString const url = QString::fromStdString(camera.url());
    // Both layers use one camera and one address and differ in the password alone, so a different
    // outcome can be put down to the account.
    auto const right = layer("Right", url, "operator", "d1gest-pw");
    auto const wrong = layer("Wrong", url, "operator", "guess");

    ASSERT_TRUE(eventuallyRunningEvents([&] { return wrong->state() == Source::Failed; }, 15000));
    QImage text(320, 240, QImage::Format_ARGB32_Premultiplied);
    text.fill(QColor(40, 40, 48));
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is saved and its pixels are read.
        QPainter painter(&text);
        wrong->drawForUser(&painter, text.rect());
    }
    test_support::keepPicture(text, "ip_camera_rtsp_wrong_account");
    // The ground is one flat colour, so a second colour among the sampled pixels can only come
    // from drawForUser.
    std::set<QRgb> colours;
    for (int y = 0; y < text.height(); y += 2)
        for (int x = 0; x < text.width(); x += 2)
            colours.insert(text.pixel(x, y));
    EXPECT_GT(colours.size(), 1u) << "the text is drawn";

    ASSERT_TRUE(eventuallyRunningEvents([&] { return right->state() == Source::Ready; }, 15000)) << camera.output();
    EXPECT_TRUE(right->hasAudio());
    int first = -1;
    int last = -1;
    QImage shown;
    // The tone's blocks count once the first picture is shown. On a loaded machine the sound may start well after
    // the pictures, so the reading goes on past the two seconds until half a second of tone was heard.
    int toneBlocks = 0;
    // Two floats for each of 441 frames, which is 10 ms of stereo sound: the fifty loud blocks
    // asked for below make up the half second.
    std::vector<float> block(2 * 441);
    auto const start = std::chrono::steady_clock::now();
    auto const until = start + std::chrono::seconds(2);
    auto const deadline = start + std::chrono::seconds(12);
    // Runs for two seconds in any case, so that the counter has time to move on. With 30 loud
    // blocks at that point it continues, with 50 it stops, and after twelve seconds it ends
    // whatever was heard.
    for (auto now = start; now < until || (toneBlocks < 50 && now < deadline); now = std::chrono::steady_clock::now()) {
        QImage const picture = drawnPicture(*right).convertToFormat(QImage::Format_RGB32);
        int const number = test_support::movie_files::frameNumber(picture);
        // A negative number means that no counter could be read from the picture; such pictures
        // leave first, last and shown as they were.
        if (number >= 0) {
            if (first < 0)
                first = number;
            last = number;
            shown = picture;
        }
        if (first >= 0) {
            right->readAudio(block.data(), 441);
            double energy = 0;
            for (float const v : block)
                energy += double(v) * v;
            // This is the root mean square over both channels. Silence gives 0, and a sine of
            // amplitude A gives about 0.71 A, so a tone counts from an amplitude of roughly 0.14.
            if (std::sqrt(energy / double(block.size())) > 0.1)
                ++toneBlocks;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Stops here when no counter was ever read, as shown would then still be a null image.
    ASSERT_GE(first, 0);
    EXPECT_GT(last, first);
    test_support::keepPicture(shown, "ip_camera_rtsp_counter");
    EXPECT_GE(toneBlocks, 50) << "the tone is heard";
}

// An RTSP camera that loses power and comes back on the same port: the layer fails (found by the hub's watchdog,
// here at a tick of 100 ms), shows noise and the text, and plays the counter again once a retry finds the camera.
TEST_F(IPCameraSourceRtsp, KilledCameraPlaysAgainAfterItsRestart)
{
    // The tick is a static setting of the hub and outlasts this test's layer, so it is set before
    // the layer exists and put to one second at the end.
    core::media::ip_camera::Hub::setWatchdogTick(std::chrono::milliseconds(100));
    test_support::RtspCamera camera;
    core::settings::IPCameraDescriptor entry;
    entry.name = QStringLiteral("Restarted");
    entry.url = QString::fromStdString(camera.url());
    entry.timeBufferMs = 0;
    entry.streamUsingTCP = true;
    ASSERT_TRUE(core::settings::globalSettings()->ipcamera()->addCamera(entry));
    QSharedPointer<core::video::source::info::IPCameraInfo> info(
        new core::video::source::info::IPCameraInfo(entry.name));
    IPCamera source(&core, info, 1);
    ASSERT_TRUE(eventuallyRunningEvents([&] { return source.state() == Source::Ready; }, 15000)) << camera.output();
    camera.kill();
    ASSERT_TRUE(eventuallyRunningEvents([&] { return source.state() == Source::Failed; }, 15000));
    QImage const noise = drawnPicture(source);
    test_support::keepPicture(noise, "ip_camera_rtsp_killed_noise");
    // One row through the middle, 160 samples, is enough: a flat or untouched picture would give a
    // single colour.
    std::set<QRgb> colours;
    for (int x = 0; x < noise.width(); x += 2)
        colours.insert(noise.pixel(x, 120));
    EXPECT_GT(colours.size(), 10u) << "noise";
    QImage text(320, 240, QImage::Format_ARGB32_Premultiplied);
    text.fill(QColor(40, 40, 48));
    {
        QPainter painter(&text);
        source.drawForUser(&painter, text.rect());
    }
    test_support::keepPicture(text, "ip_camera_rtsp_killed_text");
    camera.restart();
    // Timed from the moment restart has returned. The wait allows 15 s but the limit is 8 s, so a
    // slow recovery is reported as such and the test still goes on to check the picture.
    auto const back = std::chrono::steady_clock::now();
    ASSERT_TRUE(eventuallyRunningEvents([&] { return source.state() == Source::Ready; }, 15000)) << camera.output();
    EXPECT_LE(std::chrono::steady_clock::now() - back, std::chrono::milliseconds(8000));
    // Ready does not promise that the very next draw holds a frame, so the layer is drawn again
    // and again until a counter can be read.
    ASSERT_TRUE(eventuallyRunningEvents(
        [&] {
            return test_support::movie_files::frameNumber(drawnPicture(source).convertToFormat(QImage::Format_RGB32)) >=
                   0;
        },
        5000));
    core::media::ip_camera::Hub::setWatchdogTick(std::chrono::milliseconds(1000));
}

} // namespace ip_camera_source_rtsp_test
