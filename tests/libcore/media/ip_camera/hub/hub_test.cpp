/*
 * Runs camera hubs, mostly against a local MJPEG server, and checks what clients share and what
 * each keeps for itself. Clients that connect under one camera name meet in one hub and share its
 * connection, state and crop, while pausing and the last picture stay with the client. Pictures
 * arrive in their own time, so the tests poll with a time limit and compare sample pointers to
 * tell a new picture from an old one. The fixture creates the connector before each of its tests
 * and removes it afterwards; the plain tests do without the fixture.
 */
#include "libcore/media/i_video_sample.h"
#include "libcore/network/http.h"
#include "libcore/settings/types/render_type.h"
#include "tests/libcore/media/ip_camera/hub/hub_fixture.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QRectF>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

VZ_USE_TEST_MAIN(gui_application);

using core::media::StreamState;
using core::media::ip_camera::connectToCamera;
using core::media::ip_camera::Error;
using core::media::ip_camera::Hub;
using core::media::ip_camera::HubClient;
using hub_fixture::cameraUrl;
using hub_fixture::description;
using test_support::eventually;

namespace hub_test {

// Once registered, it brackets the whole test program: gtest calls SetUp before the first test and
// TearDown after the last. The tests thus share one initialization of the network library. gtest
// takes ownership of the object and deletes it.
class CurlEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_EQ(core::network::init(), 0); }
    void TearDown() override { core::network::deinit(); }
};

::testing::Environment* const kCurlEnvironment = ::testing::AddGlobalTestEnvironment(new CurlEnvironment);

using IPCameraHub = hub_fixture::HubTest;

// A plain TEST, because the fixture would already have initialized the connector and the first two
// checks need it absent. It must also leave the connector deinitialized, or the SetUp of the next
// fixture test would throw.
TEST(IPCameraConnector, MisuseThrows)
{
    test_support::NeutralCore core;
    try {
        connectToCamera(description("cam", "http://127.0.0.1:1/"), &core);
        FAIL() << "no throw";
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "Connector does not initialized");
    }
    try {
        core::media::ip_camera::deinitializeConnector();
        FAIL() << "no throw";
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "Connector already deinitialized");
    }
    core::media::ip_camera::initializeConnector();
    try {
        core::media::ip_camera::initializeConnector();
        FAIL() << "no throw";
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "Connector already initialized");
    }
    core::media::ip_camera::deinitializeConnector();
    // Called when the connector is gone: a null client must be accepted without a throw.
    core::media::ip_camera::deleterHubClient(nullptr);
}

// Two layers of one camera: one hub, one HTTP connection, pictures in both; the first going leaves the second
// playing, the second going closes the connection.
TEST_F(IPCameraHub, TwoClientsShareOneConnection)
{
    auto const server = hub_fixture::startCamera();
    QSharedPointer<core::media::ip_camera::IHubClient> first =
        connectToCamera(description("Door", cameraUrl(*server)), &core);
    // The URL differs from the first client's, yet the same name is enough to join the running
    // hub. The client goes on reporting the URL it was given, although the camera sees only one
    // request.
    QSharedPointer<core::media::ip_camera::IHubClient> second =
        connectToCamera(description("Door", cameraUrl(*server, "ts=1000&other=1")), &core);
    ASSERT_TRUE(eventually([&] { return first->state() == StreamState::Playing; }, 10000));
    ASSERT_TRUE(eventually([&] { return first->currentVideoSample() && second->currentVideoSample(); }, 5000));
    EXPECT_EQ(second->state(), StreamState::Playing);
    EXPECT_EQ(first->resolution(), QSize(320, 240));
    EXPECT_EQ(second->url(), cameraUrl(*server, "ts=1000&other=1"));
    EXPECT_FALSE(first->hasAudio());
    EXPECT_EQ(hub_fixture::requestCount(*server), 1);

    first.reset();
    // Holding the old picture by shared_ptr keeps its address in use, so no new sample can appear
    // there and be taken for the old one.
    std::shared_ptr<core::media::IVideoSample> const before = second->currentVideoSample();
    ASSERT_TRUE(eventually([&] {
        auto const now = second->currentVideoSample();
        return now && now != before;
    }));
    EXPECT_EQ(second->state(), StreamState::Playing);
    EXPECT_EQ(hub_fixture::requestCount(*server), 1);

    second.reset();
    // Closing takes a moment and happens outside this thread's view, so the kernel's table is
    // polled until no connection on the port is left.
    EXPECT_TRUE(eventually([&] { return hub_fixture::establishedConnections(server->port()) == 0; }, 3000));
}

// A hub that failed is not reused: the next client gets a new hub and a new connection; the old hub's client keeps
// its last picture and reports nothing of a hub any more.
TEST_F(IPCameraHub, FailedHubIsReplaced)
{
    auto server = hub_fixture::startCamera();
    // Kept aside because the server object is gone by the time the last check needs the port.
    int const port = server->port();
    QString const url = cameraUrl(*server);
    QSharedPointer<core::media::ip_camera::IHubClient> old = connectToCamera(description("Gate", url), &core);
    ASSERT_TRUE(eventually([&] { return old->currentVideoSample() != nullptr; }, 10000));
    // Gives the hub a crop of its own first; once the hub is replaced, the old client must answer
    // with the default crop and not with this one.
    old->setCroppedRect(QRectF(0.25, 0.25, 0.5, 0.5));
    EXPECT_EQ(old->croppedRect(), QRectF(0.25, 0.25, 0.5, 0.5));
    // The camera loses power; the stream's next try finds nobody.
    server.reset();
    ASSERT_TRUE(eventually([&] { return old->state() == StreamState::Failed; }, 10000));
    EXPECT_EQ(old->error(), Error::InvalidUrl);
    std::shared_ptr<core::media::IVideoSample> const last = old->lastVideoSample();
    ASSERT_NE(last, nullptr);

    // The failed hub is replaced during this call, so the checks on the old client have to come
    // after it.
    QSharedPointer<core::media::ip_camera::IHubClient> fresh = connectToCamera(description("Gate", url), &core);
    EXPECT_EQ(old->lastVideoSample(), last);
    EXPECT_EQ(old->currentVideoSample(), last);
    EXPECT_FALSE(old->hasAudio());
    EXPECT_EQ(old->resolution(), QSize(-1, -1));
    EXPECT_EQ(old->croppedRect(), Hub::defaultCroppedRect());
    EXPECT_EQ(old->state(), StreamState::Failed);
    // Nobody listens any more: the new hub fails in its turn, with its own error.
    ASSERT_TRUE(eventually([&] { return fresh->state() == StreamState::Failed; }, 10000));
    EXPECT_EQ(fresh->error(), Error::InvalidUrl);
    EXPECT_FALSE(hub_fixture::establishedConnections(port) > 0);
}

// The scheme is matched by case: RTSP and HTTP in capitals fail just as https and ftp do. The
// client has already failed when connectToCamera returns, so nothing is waited for, and the error
// stays Unknown because no stream ever reported one.
TEST_F(IPCameraHub, OtherSchemesFailWithoutError)
{
    for (char const* url :
         {"RTSP://127.0.0.1/cam", "HTTP://127.0.0.1/cam", "https://127.0.0.1/cam", "ftp://127.0.0.1/cam", ""}) {
        SCOPED_TRACE(url);
        auto const client = connectToCamera(description(QStringLiteral("x-") + url, url), &core);
        EXPECT_EQ(client->state(), StreamState::Failed);
        EXPECT_EQ(client->error(), Error::Unknown);
    }
}

TEST_F(IPCameraHub, RefusalsReachEveryClient)
{
    auto const server = hub_fixture::startCamera();
    auto const a = connectToCamera(description("Locked", cameraUrl(*server, "status=401")), &core);
    auto const b = connectToCamera(description("Locked", cameraUrl(*server, "status=401")), &core);
    // Waiting for the second client covers the first. If they share a hub, both fail with it; if
    // the first hub had failed before the second client connected, the first client had failed
    // already.
    ASSERT_TRUE(eventually([&] { return b->state() == StreamState::Failed; }, 10000));
    EXPECT_EQ(a->state(), StreamState::Failed);
    EXPECT_EQ(a->error(), Error::Unauthorized);
    EXPECT_EQ(b->error(), Error::Unauthorized);
}

TEST(IPCameraHubPool, SizeFollowsBufferTimeRateAndRenderType)
{
    using core::video::RenderType;
    struct Case
    {
        int bufferMs;
        std::uint32_t fps;
        unsigned long software;
        unsigned long gpu;
    };
    // The sizes follow twice the number of frames that the buffer time spans, rounded up, and
    // double that for the GPU engines. 100 ms at 30 a second is 3 frames, so 6 and 12; 50 ms is
    // 1.5 frames, taken as 2, so 4 and 8.
    std::vector<Case> const cases{
        {1000, 30, 60, 120},
        {50, 30, 4, 8},
        {0, 30, 4 / 2, 4},
        {100, 30, 6, 12},
        {66, 30, 4, 8},
        {-1, 30, 2, 4},
        {1000000000, 30, 3600, 7200},
        {1000, 0, 4, 8},
    };
    // The table also covers the limits. A buffer time of zero or less still gets 2 samples in
    // software. 1000000000 ms would ask for 60 million, and its product with the rate does not fit
    // 32 bits, yet the size stops at 3600. A rate of 0 gives 4 and 8.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.bufferMs);
        EXPECT_EQ(Hub::framePoolSize(c.bufferMs, c.fps, RenderType::Software), c.software);
        EXPECT_EQ(Hub::framePoolSize(c.bufferMs, c.fps, RenderType::OpenGL), c.gpu);
        EXPECT_EQ(Hub::framePoolSize(c.bufferMs, c.fps, RenderType::Metal), c.gpu);
    }
    // A hub takes the engine's rate: 25 a second here.
    core::settings::globalSettings();
    test_support::NeutralCore core;
    // Built directly, without a connector. The ftp URL opens no stream, but the pool size is known
    // all the same: 1000 ms at 25 a second is 25 frames, doubled to 50 for the software engine.
    Hub const hub(description("pool", "ftp://nowhere", 1000), &core);
    EXPECT_EQ(hub.framePoolSize(), 50u);
}

// The crop is the hub's, shared by its clients and saved with the camera; it follows a rename and is no longer
// saved once the camera is removed.
TEST_F(IPCameraHub, CropIsSharedAndFollowsTheSettings)
{
    // A camera that never sends a picture keeps its hub (one that failed would be replaced by the next client).
    auto const server = hub_fixture::startCamera();
    core::settings::IPCamera* const cameras = core::settings::globalSettings()->ipcamera();
    core::settings::IPCameraDescriptor entry;
    entry.name = QStringLiteral("Porch");
    entry.url = cameraUrl(*server, "silent=1");
    ASSERT_TRUE(cameras->addCamera(entry));
    QRectF const saved(0.1, 0.1, 0.8, 0.8);
    // Saved before any client connects, so that the new hub has a stored crop to start from.
    ASSERT_TRUE(cameras->setCroppedRectForCamera(entry.name, saved));

    auto const a = connectToCamera(description("Porch", entry.url), &core);
    auto const b = connectToCamera(description("Porch", entry.url), &core);
    EXPECT_EQ(a->croppedRect(), saved);
    QRectF const crop(0.2, 0.2, 0.5, 0.5);
    a->setCroppedRect(crop);
    EXPECT_EQ(b->croppedRect(), crop);
    EXPECT_EQ(cameras->croppedRectForCamera("Porch"), crop);
    // A crop without width or without height is ignored, so the earlier one stays in force for
    // both clients.
    a->setCroppedRect(QRectF(0.2, 0.2, 0, 0.5));
    a->setCroppedRect(QRectF(0.2, 0.2, 0.5, 0));
    EXPECT_EQ(b->croppedRect(), crop);

    // The hub was created under the old name and its clients are not reconnected. A crop set after
    // the rename must still be saved, under the new name.
    core::settings::IPCameraDescriptor renamed = cameras->camera("Porch");
    renamed.name = QStringLiteral("Back porch");
    ASSERT_TRUE(cameras->changeCameraDescriptor("Porch", renamed));
    QRectF const afterRename(0.3, 0.3, 0.4, 0.4);
    b->setCroppedRect(afterRename);
    EXPECT_EQ(cameras->croppedRectForCamera("Back porch"), afterRename);

    // Adding a camera of the same name again makes a new entry, to which the running hub has no
    // tie. A crop set now still reaches both clients but is not written to that entry.
    cameras->removeCamera("Back porch");
    ASSERT_TRUE(cameras->addCamera(renamed));
    b->setCroppedRect(QRectF(0, 0, 0.5, 0.5));
    EXPECT_EQ(a->croppedRect(), QRectF(0, 0, 0.5, 0.5));
    EXPECT_NE(cameras->croppedRectForCamera("Back porch"), QRectF(0, 0, 0.5, 0.5));
}

// A later description for a camera whose hub runs changes nothing of it.
TEST_F(IPCameraHub, RunningHubIgnoresALaterDescription)
{
    auto const server = hub_fixture::startCamera();
    auto const a = connectToCamera(description("Yard", cameraUrl(*server), 0), &core);
    ASSERT_TRUE(eventually([&] { return a->state() == StreamState::Playing; }, 10000));
    // The name finds the running hub, so the ftp URL, which would make a new hub fail at once, is
    // never tried.
    auto const b = connectToCamera(description("Yard", "ftp://elsewhere", 1000), &core);
    EXPECT_EQ(b->state(), StreamState::Playing);
    // The audio capacity must still be the one that goes with the first description's buffer time
    // of 0, not with the 1000 ms asked for here.
    EXPECT_EQ(static_cast<HubClient*>(b.data())->audioCapacity(), 44100u);
    EXPECT_EQ(hub_fixture::requestCount(*server), 1);
}

// The buffer time holds the pictures back: nothing shows until the delay buffer is full, then pictures flow.
TEST_F(IPCameraHub, BufferTimeDelaysThePictures)
{
    auto const server = hub_fixture::startCamera();
    auto const client = connectToCamera(description("Delayed", cameraUrl(*server), 1000), &core);
    ASSERT_TRUE(eventually([&] { return client->state() == StreamState::Playing; }, 10000));
    // The state turns to Playing before a picture can be shown. At 25 a second the delay spans
    // about 25 pictures, which leaves time to see the client still empty.
    EXPECT_EQ(client->currentVideoSample(), nullptr);
    ASSERT_TRUE(eventually([&] { return client->currentVideoSample() != nullptr; }, 5000));
}

// A paused client keeps its picture while the other client of the hub goes on.
TEST_F(IPCameraHub, PausedClientDoesNotHoldBackTheOthers)
{
    auto const server = hub_fixture::startCamera();
    auto const paused = connectToCamera(description("Hall", cameraUrl(*server)), &core);
    auto const playing = connectToCamera(description("Hall", cameraUrl(*server)), &core);
    ASSERT_TRUE(eventually([&] { return paused->currentVideoSample() && playing->currentVideoSample(); }, 10000));
    paused->pause();
    // Taken after the pause, since a picture may still have arrived just before it.
    auto const held = paused->currentVideoSample();
    auto const before = playing->currentVideoSample();
    ASSERT_TRUE(eventually([&] {
        auto const now = playing->currentVideoSample();
        return now && now != before;
    }));
    // By now the other client has received a newer picture, so the hub has gone on delivering
    // while this client kept its own.
    EXPECT_EQ(paused->currentVideoSample(), held);
    paused->play();
    EXPECT_TRUE(eventually([&] {
        auto const now = paused->currentVideoSample();
        return now && now != held;
    }));
}

// An HTTP camera has no watchdog: a silent one stays connecting however short the tick.
TEST_F(IPCameraHub, SilentHttpCameraHasNoWatchdog)
{
    // With this tick, the 31 idle ticks after which an RTSP hub fails would be over in 310 ms,
    // well within the 1500 ms watched below.
    Hub::setWatchdogTick(std::chrono::milliseconds(10));
    auto const server = hub_fixture::startCamera();
    auto const client = connectToCamera(description("Quiet", cameraUrl(*server, "silent=1")), &core);
    EXPECT_FALSE(
        test_support::eventuallyRunningEvents([&] { return client->state() != StreamState::Connecting; }, 1500));
    // The tick is static and outlives this hub, so the longer value is put back for the hubs of
    // later tests.
    Hub::setWatchdogTick(std::chrono::milliseconds(1000));
}

} // namespace hub_test
