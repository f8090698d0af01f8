/*
 * Starts the whole engine through the Root fixture and checks it from outside: its services, web
 * sign-in, rendering policy, streaming switch, power and exit signals, and teardown. The rendering
 * tests share one pattern: hide the main window, see rendering stop, then switch one reason to
 * render on and off and watch isRendering() and the live frame. Much of the work ends on other
 * threads or through queued signals, so results are mostly waited for with the Qt event loop
 * running. Objects that the engine uses are declared before the Root, so that they are destroyed
 * after it.
 */
#include "core/core/core.h"

#include "core/media/rtmp/broadcast_manager.h"
#include "core/media/rtmp/broadcast_stream.h"
#include "core/video/recorder/recorder.h"
#include "libcore/media/ip_camera/connector.h"
#include "libcore/media/ip_camera/onvif_scanner.h"
#include "libcore/media/ndi/broadcaster.h"
#include "libcore/media/ndi/find/explorer.h"

#include "core/video/driver/i_driver.h"
#include "core/virtual_device/virtual_device_environment.h"
#include "libcore/auto_login/storage.h"
#include "libcore/data/export/export_manager.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/info/introspector.h"
#include "libcore/info/records.h"
#include "libcore/media/camera/explorer.h"
#include "libcore/media/image_sample.h"
#include "libcore/misc/storage_location.h"
#include "libcore/misc/thumbnail/provider.h"
#include "libcore/misc/zip_reader.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/command_queue.h"
#include "libcore/network/web/delay_filter.h"
#include "libcore/settings/recordings.h"
#include "libcore/settings/rtmp_server_info.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/effect_info.h"
#include "libcore/sqlite_settings/state_storage.h"
#include "libcore/telemetry/telemetry_info_capturer.h"
#include "libcore/templates/templates.h"
#include "libcore/video/effects/explorer.h"
#include "libcore/video/gallery/album.h"
#include "libcore/video/gallery/explorer.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/i_custom_video_render.h"
#include "tests/support/engine_root.h"
#include "tests/support/log_capture.h"
#include "tests/support/movie_probe.h"
#include "tests/support/netns.h"
#include "tests/support/nginx_rtmp.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/support/web_api_server.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using test_support::Root;

// An upper limit, not a pause: the waits return as soon as their condition holds, so the full time
// is spent only when something fails.
constexpr int generousMs = 20000;

// Reports itself inactive on purpose. Rendering must start because a renderer is registered,
// whatever isActive() answers.
class IdleRenderer : public core::video::ICustomVideoRender
{
public:
    bool render(std::shared_ptr<core::media::ImageSample> const&) override { return true; }
    bool isActive() const override { return false; }
};

// The engine switches every camera on with rendering and off without it, on the UI thread, at once.
bool isRendering()
{
    return core::media::camera::Explorer::instance()->areCamerasEnabled();
}

// Whether the live frame is replaced within the time: the video thread composes while rendering is on.
bool liveFrameMoves(core::video::ICore* video, int withinMs)
{
    // False means only that no new frame came within the time, so callers that expect movement
    // pass a long limit and those that expect a standstill a short one. Events are processed
    // during the wait.
    auto const before = video->currentLiveFrame();
    return QTest::qWaitFor([&] { return video->currentLiveFrame() != before; }, withinMs);
}

TEST(EngineRoot, EveryServiceExistsAndTheVirtualCameraGetsTheEngine)
{
    Root r;
    core::Core& root = *r.root;
    EXPECT_NE(root.virtualDevice(), nullptr);
    EXPECT_NE(root.videoCore(), nullptr);
    EXPECT_NE(root.snapshotter(), nullptr);
    EXPECT_NE(root.videoExplorer(), nullptr);
    EXPECT_NE(root.updateChecker(), nullptr);
    EXPECT_NE(root.infoCapturer(), nullptr);
    EXPECT_NE(root.downloadManager(), nullptr);
    EXPECT_NE(root.webClient(), nullptr);
    EXPECT_NE(root.notificationClient(), nullptr);
    EXPECT_NE(root.webSocketClient(), nullptr);
    EXPECT_NE(root.inviteTokenListener(), nullptr);
    EXPECT_NE(root.recorder(), nullptr);
    EXPECT_NE(root.broadcaster(), nullptr);
    EXPECT_NE(root.effectPackDownloadManager(), nullptr);
    EXPECT_NE(root.ndiBroadcaster(), nullptr);
    EXPECT_NE(root.introspector(), nullptr);
    EXPECT_NE(root.importManager(), nullptr);
    EXPECT_NE(root.exportManager(), nullptr);
    ASSERT_NE(root.templatesManager(), nullptr);
    EXPECT_EQ(root.templatesManager()->state(), 0) << "the templates are looked for only when first asked for";
    EXPECT_TRUE(qobject_cast<core::media::ip_camera::IONVIFScanner*>(root.IPCameraExplorer()));
    EXPECT_NE(core::media::ndi::Explorer::instance(), nullptr);
    // The connector is up: a camera without an address gets a client of a hub that failed at once.
    core::media::ip_camera::Description camera;
    camera.name = QStringLiteral("Nowhere");
    auto const client = core::media::ip_camera::connectToCamera(camera, root.videoCore());
    ASSERT_TRUE(client);
    EXPECT_EQ(client->state(), core::media::StreamState::Failed);
    EXPECT_EQ(root.settings(), core::settings::globalSettings());
    EXPECT_TRUE(core::media::camera::Explorer::isInitialized());
    ASSERT_TRUE(core::video::effects::Explorer::isInitialized());
    // The effect catalogue's start-up made the GIFS pack and copied the face detector's cascades.
    EXPECT_GE(core::StateStorage::instance()->packOfCategory(core::video::effects::Gifs), 0);
    // QFileInfo gives size 0 for a file that does not exist, so this rejects a missing copy as
    // well as an empty one.
    EXPECT_TRUE(QFileInfo(core::misc::openCvCascadesFolder() + "face.xml").size() > 0);
    EXPECT_TRUE(QFileInfo(core::misc::openCvCascadesFolder() + "eye.xml").size() > 0);
    EXPECT_FALSE(root.isMainWindowVisible());
    ASSERT_NE(r.driver, nullptr);
    EXPECT_EQ(r.driver->core(), root.videoCore());
    EXPECT_TRUE(root.clients().empty());
}

// The web service's clients over the root's network manager: with the stand-in as the web site, the shared token
// signs the root in at its start and the invite token is asked for; without a web site, the same start sends
// nothing and ends signed out.
TEST(EngineRootWebService, SignsInFromTheSharedTokenOnlyWithAWebSite)
{
    // Done before either root starts, so that credentials left by an earlier run cannot take part
    // in the sign-in.
    QFile::remove(core::misc::autologinCredentialsLocation());
    // The push socket waits for ever; the messaging socket's waits are cut to at most 50 ms.
    core::network::web::setDelayFilter(
        [](char const* what, int ms) { return QByteArray(what).startsWith("push") ? 1 << 30 : std::min(ms, 50); });
    {
        // This server is not offered as the web site. It is here to show by its empty request list
        // that nothing was sent.
        test_support::WebApiServer unused(false);
        ASSERT_TRUE(core::auto_login::Storage().saveSharedAuthToken("ROOT-SHARED-1"));
        Root r;
        auto* const client = r.root->webClient();
        // Lets the command queue drain before the status is judged, since a command still pending
        // could change it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return client->queue()->isEmpty(); }, generousMs));
        EXPECT_EQ(client->status(), core::network::web::api::Client::Unauthorized);
        EXPECT_TRUE(unused.requests().empty());
    }
    {
        // The script and the shared token are both in place before the root is built, because the
        // root signs in as it starts. Being declared first, the server also outlives the root and
        // can still be reached during its teardown.
        test_support::WebApiServer server;
        server.setScript(QJsonArray{QJsonObject{
            {"command", "authorize"},
            {"result", QJsonObject{{"status", "success"}, {"data", QJsonObject{{"access_token", "ROOT-TOKEN"}}}}}}});
        ASSERT_TRUE(core::auto_login::Storage().saveSharedAuthToken("ROOT-SHARED-2"));
        Root r;
        auto* const client = r.root->webClient();
        ASSERT_TRUE(QTest::qWaitFor([&] { return client->status() == core::network::web::api::Client::Authorized; },
                                    generousMs));
        auto const asked = [&](char const* word) {
            // The request list is fetched anew on each call, so a caller that polls this sees
            // requests that arrived in the meantime.
            for (auto const& request : server.requests()) {
                if (request.command() == word)
                    return true;
            }
            return false;
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return asked("get_auth_invite_qr"); }, generousMs));
        // The very first request must carry the second token, which shows that saving it replaced
        // the one from the block above.
        EXPECT_EQ(server.requests().front().json().value("access_token").toString(), "ROOT-SHARED-2");
        // The messaging socket asks for its address, and the messaging core for the contact list.
        ASSERT_FALSE(core::feature::manager()->isWebSockets2Disabled());
        ASSERT_NE(r.root->imCore(), nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return asked("ws_authorize"); }, generousMs));
        EXPECT_TRUE(QTest::qWaitFor([&] { return asked("get_contact_list"); }, generousMs));
    }
    // The filter and the stored token outlive both roots, so they are taken away here before other
    // tests start an engine.
    core::network::web::setDelayFilter({});
    core::auto_login::Storage().clearSharedAuthToken();
}

// Each condition that keeps the engine rendering, switched on and off again with the main window hidden.
struct PolicyCase
{
    char const* name;
    // All cases run on one root, one after another. off() therefore has to undo on() completely,
    // or the next case would begin with rendering already on and prove nothing.
    std::function<void(Root&)> on;
    std::function<void(Root&)> off;
};

TEST(EngineRootRendering, HiddenWindowAndNothingElseStopsAndEachConditionStartsAgain)
{
    // Registered by address, so it has to outlive the root; declared first, it is destroyed last.
    IdleRenderer renderer;
    std::vector<PolicyCase> const cases = {
        {"main window shown", [](Root& r) { r.root->onMainWindowShown(); },
         [](Root& r) { r.root->onMainWindowHidden(); }},
        {"a virtual-camera client",
         [](Root& r) {
             QSignalSpy changes(r.root.get(), &core::Core::clientsChanged);
             r.driver->setClients({4242});
             // wait() counts only signals that come after it is called. The client list is thus
             // expected to change later, from the event loop, and not inside setClients().
             ASSERT_TRUE(changes.wait(generousMs));
             EXPECT_EQ(r.root->clients(), std::vector<int>{4242});
         },
         [](Root& r) {
             QSignalSpy changes(r.root.get(), &core::Core::clientsChanged);
             r.driver->setClients({});
             ASSERT_TRUE(changes.wait(generousMs));
             EXPECT_TRUE(r.root->clients().empty());
         }},
        {"an inactive custom renderer", [&](Root& r) { r.video()->registerRenderer(&renderer); },
         [&](Root& r) { r.video()->deleteRenderer(&renderer); }},
        {"the Overlay Mode window", [](Root& r) { r.video()->setVideoOverlayVisible(true); },
         [](Root& r) { r.video()->setVideoOverlayVisible(false); }},
        // A change of the setting alone triggers nothing: the next trigger finds it.
        {"render while hidden",
         [](Root& r) {
             r.video()->setRenderWhileHidden(true);
             r.root->onMainWindowHidden();
         },
         [](Root& r) {
             r.video()->setRenderWhileHidden(false);
             r.root->onMainWindowHidden();
         }},
    };

    Root r;
    r.root->onMainWindowHidden();
    EXPECT_FALSE(isRendering());
    // A frame under way when rendering stopped may still land, later on a loaded machine; after it nothing moves.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !liveFrameMoves(r.video(), 300); }, generousMs))
        << "the video thread keeps composing";

    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // An ASSERT inside the lambda leaves only the lambda. This wrapper carries the failure out
        // and ends the test, so that the checks below do not run on a state that was never
        // reached.
        ASSERT_NO_FATAL_FAILURE(c.on(r));
        // Checked without waiting: the switch is made before on() returns, and the client case has
        // already waited for clientsChanged.
        EXPECT_TRUE(isRendering());
        ASSERT_NO_FATAL_FAILURE(c.off(r));
        EXPECT_FALSE(isRendering());
    }

    // Now two reasons overlap. The client stays while the window is shown and hidden again, so the
    // end of one reason must not stop what the other still needs. The change of clients arrives
    // later, hence the wait.
    r.driver->setClients({4242});
    ASSERT_TRUE(QTest::qWaitFor([&] { return isRendering(); }, generousMs));
    EXPECT_TRUE(liveFrameMoves(r.video(), generousMs)) << "a client's picture is composed";
    r.root->onMainWindowShown();
    r.root->onMainWindowHidden();
    EXPECT_TRUE(isRendering()) << "hiding the window leaves the client's picture on";
}

// A recording and a broadcast each keep the engine composing while they run, with the main window hidden; the
// finished recording is the composed picture at the engine's size, and it reaches the gallery's recordings.
TEST(EngineRootRendering, ARecordingAndABroadcastKeepTheEngineRenderingAndTheRecordingReachesTheGallery)
{
    // Writing to a connection that the other end has closed raises SIGPIPE, which by default ends
    // the process. Ignored, it becomes an ordinary write error.
    std::signal(SIGPIPE, SIG_IGN);
    // Declared before the root, so the folder that receives the recording is still there until the
    // engine is gone.
    test_support::TempFolder folder;
    Root r;
    r.root->onMainWindowHidden();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !isRendering(); }, generousMs));
    core::settings::Recordings* const recordings = r.root->settings()->recordings();
    recordings->setFolder(QString::fromStdString(folder.str()));
    recordings->setType(core::settings::RecordingType::Mp4);
    core::video::Recorder* const recorder = r.root->recorder();
    // Set up before the recording starts, so that no announcement of a finished file can be
    // missed.
    QSignalSpy files(recorder, &core::video::Recorder::filesCreated);

    recorder->start();
    // start() only begins the change of state; rendering is checked once the recorder reports that
    // it is recording.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return recorder->state() == core::media::recorder::State::Recording; }, generousMs));
    EXPECT_TRUE(isRendering());
    // Gives the recording about a second and a half of picture. Events go on being processed,
    // which a plain sleep would prevent.
    QTest::qWait(1500);
    recorder->stop();
    ASSERT_TRUE(files.wait(generousMs));
    // The recording's end reaches the engine through the recorder's state, queued on its own way beside the copy
    // that announces the file: either may come first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isRendering(); }, generousMs)) << "composing goes on after the recording";
    // The first argument of the first signal is the list of files. value(0) gives an empty string
    // for an empty list, so that case fails in the comparison below and does not crash here.
    QString const file = files.front().front().toStringList().value(0);
    auto const album = r.root->videoExplorer()->myRecordingsAlbum();
    // Must hold before file(0) is asked for; it also shows that one recording makes one entry in
    // the album.
    ASSERT_EQ(album->fileCount(), 1);
    EXPECT_EQ(album->file(0)->path(), file);
    test_support::movie::MovieInfo const movie = test_support::movie::probe(file);
    EXPECT_EQ(movie.video.codec, "h264");
    EXPECT_EQ(QSize(movie.video.width, movie.video.height), r.video()->frameSize());

    test_support::NginxRtmpServer nginx;
    core::media::rtmp::BroadcastManager* const broadcast = r.root->broadcaster();
    core::media::rtmp::ServerInfo const server("engine", "engine", QString::fromStdString(nginx.url("live")),
                                               "engine-key", false, QString(), QString());
    broadcast->addServer(server);
    // Adding a server creates its stream, and front() below needs that there is one.
    ASSERT_EQ(broadcast->streams().size(), 1);
    broadcast->streams().front()->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return broadcast->state() == core::media::rtmp::IBroadcastStreamState::Opened; },
                                generousMs));
    // The recording has ended and rendering was seen to stop, so only the broadcast can be what
    // keeps it on here.
    EXPECT_TRUE(isRendering());
    broadcast->streams().front()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return broadcast->state() == core::media::rtmp::IBroadcastStreamState::Closed; },
                                generousMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isRendering(); }, generousMs)) << "composing goes on after the broadcast";
    broadcast->removeServer(server);
}

// A running NDI output keeps the engine composing with the window hidden, and is sent the composed frames. It
// announces itself on the network, so the test runs where only loopback is up.
TEST(EngineRootRendering, ARunningNdiOutputKeepsTheEngineRendering)
{
    // A true result ends the test in this process; the body below runs here only when the answer
    // is false.
    if (test_support::runInPrivateNetwork())
        return;
    Root r;
    r.root->onMainWindowHidden();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !isRendering(); }, generousMs));
    core::media::ndi::Broadcaster* const output = r.root->ndiBroadcaster();
    QSignalSpy begins(output, &core::media::ndi::Broadcaster::broadcastingBegins);
    output->startBroadcast({QStringLiteral("Vezmora NDI")});
    ASSERT_TRUE(output->isStarted()) << "the program's own NDI runtime did not start a sender";
    // The signal is sent before startBroadcast() returns, so it is counted without a wait. The
    // change in rendering below is waited for.
    EXPECT_EQ(begins.count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return isRendering(); }, generousMs));
    EXPECT_TRUE(liveFrameMoves(r.video(), generousMs));
    output->stopBroadcast();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !isRendering(); }, generousMs));
}

TEST(EngineRootStreaming, OnlyAChangeSignalsAndWhileOffTheVirtualCameraGetsNothing)
{
    Root r;
    r.driver->setClients({4242});
    r.root->onMainWindowShown();
    // More than three pushes show a running flow of frames, where a single one might be left over
    // from the start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.driver->pushes > 3; }, generousMs)) << "frames reach the camera";

    QSignalSpy enabled(r.root.get(), &core::Core::streamingEnabled);
    QSignalSpy disabled(r.root.get(), &core::Core::streamingDisabled);
    EXPECT_TRUE(r.root->isStreamingEnabled());
    // Three calls but one change: true while already on is silent, the first false signals, the
    // second false is silent again. This gives no enabled signal and one disabled signal.
    r.root->enableStreaming(true);
    r.root->enableStreaming(false);
    r.root->enableStreaming(false);
    EXPECT_EQ(enabled.count(), 0);
    EXPECT_EQ(disabled.count(), 1);
    EXPECT_FALSE(r.root->isStreamingEnabled());

    // A frame already past the switch may still land, later on a loaded machine; after it nothing comes.
    auto const quiet = [&] {
        // Compares the counter over 400 ms. The caller repeats this until one whole interval
        // passes without a push, so a late frame costs another round and does not fail the test.
        int const before = r.driver->pushes;
        QTest::qWait(400);
        return r.driver->pushes == before;
    };
    EXPECT_TRUE(QTest::qWaitFor(quiet, generousMs)) << "frames still reach the camera while streaming is off";
    // Taken after the quiet interval and before streaming is switched on again, so the pushes
    // counted from here belong to the new start.
    int const stopped = r.driver->pushes;

    r.root->enableStreaming(true);
    EXPECT_EQ(enabled.count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.driver->pushes > stopped + 3; }, generousMs));
}

TEST(EngineRootPower, LogsSuspendAndResumeAndPassesTheStateToTheVideoEngine)
{
    Root r;
    QSignalSpy engine(r.video(), &core::video::ICore::changedPowerManagement);
    QSignalSpy root(r.root.get(), &core::Core::changedPowerManagement);
    // Runs the two calls and hands back what was logged meanwhile, with level and module as well
    // as text.
    auto const records = test_support::recordsLoggedBy([&] {
        r.root->onPowerStatusChanged(core::misc::PowerManagement::Suspend);
        r.root->onPowerStatusChanged(core::misc::PowerManagement::Resume);
    });
    std::vector<std::string> lines;
    // Other log records may fall in the same interval, so only those containing the word
    // "operation" are compared, in the order they were logged.
    for (auto const& record : records)
        if (record.text.find("operation") != std::string::npos) {
            lines.push_back(record.text);
            EXPECT_EQ(record.level, "WARNING");
            EXPECT_EQ(record.module, "app");
        }
    EXPECT_EQ(lines, (std::vector<std::string>{"Suspending operation", "Resuming operation"}));
    // Both signals have been sent by the time the calls return. at(n).at(0) is the first argument
    // of emission n, so the state is checked along with the order: Suspend first, then Resume.
    ASSERT_EQ(engine.count(), 2);
    EXPECT_EQ(engine.at(0).at(0).value<core::misc::PowerManagement>(), core::misc::PowerManagement::Suspend);
    EXPECT_EQ(engine.at(1).at(0).value<core::misc::PowerManagement>(), core::misc::PowerManagement::Resume);
    EXPECT_EQ(root.count(), 2);
}

TEST(EngineRootSignals, ExitIsPassedOnAndTheMeasuredRateReachesTheTelemetry)
{
    Root r;
    QSignalSpy exits(r.root.get(), &core::Core::exitApplication);
    r.root->onExitApplication();
    EXPECT_EQ(exits.count(), 1);

    // The measured rate can rise above zero only when frames are produced, so the window is shown
    // first to start rendering.
    r.root->onMainWindowShown();
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.root->infoCapturer()->getOutputFps() > 0; }, generousMs));
}

// The engine's thread stops while the root's own teardown runs, and the singletons go after the services.
TEST(EngineRootTeardown, TheVideoThreadStopsInsideTheRootsTeardownAndTheSingletonsGoLast)
{
    test_support::TempFolder folder;
    std::string const path = folder.str() + "/stderr.txt";
    // Held by pointer so that the teardown happens at a chosen moment, between the two switches of
    // the error output.
    auto r = std::make_unique<Root>();
    r->root->onMainWindowShown();
    // The video thread must be seen at work first; otherwise its stopping would say little.
    ASSERT_TRUE(liveFrameMoves(r->video(), generousMs));
    // Asks for the thumbnail provider once, so that the check for its absence at the end is about
    // one that had been in use.
    core::misc::thumbnail::Provider::provider();
    // An export still running when the root goes is finished first.
    QString const package = QString::fromStdString(folder.str()) + "/project.vzpro";
    // The export is started and not waited for. The task is kept and read after the root is gone,
    // which shows that the teardown finished the export and did not drop it.
    auto const task = r->root->exportManager()->exportProject(r->root->introspector()->projectInfo(), package, {});

    std::fflush(stderr);
    // Keeps a second descriptor for the real error output, since dup2 below replaces the first.
    // Switching at this level catches output from every thread and library, not just from one
    // stream object.
    int const saved = dup(STDERR_FILENO);
    int const file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    dup2(file, STDERR_FILENO);
    r.reset();
    // Sends out what is still buffered while the descriptor points to the file; after the next
    // line it would go to the real error output.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(file);

    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string const written = text.str();
    std::size_t const rootLine = written.find("core::Core::~Core()");
    std::size_t const threadLine = written.find("Video thread stopped");
    ASSERT_NE(rootLine, std::string::npos) << written;
    ASSERT_NE(threadLine, std::string::npos) << written;
    // The log is in the order it was written, so a smaller offset means that the root's destructor
    // reported first and the thread stopped after it had begun. Absent lines are ruled out above,
    // because npos is the largest offset and could pass this comparison.
    EXPECT_LT(rootLine, threadLine);
    EXPECT_FALSE(core::misc::thumbnail::Provider::exists());
    EXPECT_TRUE(task->isFinished());
    EXPECT_EQ(task->state(), core::data::ExportTask::State::Succeeded);
    EXPECT_TRUE(core::misc::ZipReader(package).hasFile(QStringLiteral("project.json")));
    EXPECT_FALSE(core::media::camera::Explorer::isInitialized());
    EXPECT_FALSE(core::video::effects::Explorer::isInitialized());
    EXPECT_EQ(core::media::ndi::Explorer::instance(), nullptr);
    // While the engine was up, a camera without an address got a client in the Failed state. With
    // the connector gone the same kind of call has to throw.
    EXPECT_THROW(core::media::ip_camera::connectToCamera({}, nullptr), std::runtime_error) << "the connector is gone";

    // A second root after the first brings everything up again.
    Root again;
    EXPECT_TRUE(core::media::camera::Explorer::isInitialized());
    EXPECT_TRUE(core::video::effects::Explorer::isInitialized());
}

} // namespace
