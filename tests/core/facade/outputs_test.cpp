// The outputs facade on a real engine root: each command looked at on the engine's own object afterwards, the
// signals' plain values, and the commands a state or a server identity does not allow refused without effect. The
// broadcasts go to a local nginx-rtmp; the NDI output runs over the program's own runtime, which is why the whole
// program runs in a private network namespace (the runtime announces its senders by multicast).

#include "core/core/core.h"
#include "core/facade/outputs.h"
#include "core/media/recorder/state.h"
#include "core/media/rtmp/broadcast_manager.h"
#include "core/media/rtmp/broadcast_stream.h"
#include "core/video/recorder/recorder.h"
#include "libcore/media/ndi/broadcaster.h"
#include "libcore/media/ndi/common/runtime.h"
#include "libcore/media/pixel_format.h"
#include "libcore/settings/general.h"
#include "libcore/settings/recordings.h"
#include "libcore/settings/rtmp_server_info.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/snapshots.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/snapshotter.h"
#include "tests/support/background_process.h"
#include "tests/support/engine_root.h"
#include "tests/support/eventually.h"
#include "tests/support/netns.h"
#include "tests/support/nginx_rtmp.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>

// Runs the facade's commands against a live engine and reads the outcome from both sides: the
// facade's return values and signals, and the engine object behind them. The fixture builds a
// fresh root and facade for each test and points recordings at a temporary folder. Many results
// arrive through the event loop, so a test sets up its QSignalSpy first, issues the command, then
// waits while events run before it reads what was recorded. TearDown brings the recorder, the
// broadcasts and the NDI output to rest before the facade and then the root are destroyed.
VZ_TEST_MAIN(facade_outputs)
{
    // Comes before the application object, so that whatever Qt and the engine open later is opened
    // inside the private network. A failure ends the program with 1 before any test runs.
    if (!test_support::enterPrivateNetwork(argc, argv))
        return 1;
    // Writing to a socket or pipe whose other end is gone raises SIGPIPE, which by default ends
    // the process. Ignored, the write fails with an error instead and the remaining tests still
    // run.
    std::signal(SIGPIPE, SIG_IGN);
    // The application lives on main's stack and so outlasts every fixture; queued signals and
    // event processing in the tests depend on it.
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace facade_outputs_test {

using core::facade::BroadcastState;
using core::facade::RecordingState;
using core::media::rtmp::IBroadcastStreamState;
using State = core::media::recorder::State;

// Upper limit in milliseconds, 20 seconds, for waits that depend on media files, a server or
// another process. Waits that don't pass it use the helper's own default.
constexpr int generousMs = 20000;

// GoogleTest constructs a new fixture object for each test, so a server listed or a setting
// changed on the root in one test is not carried into the next by these members.
class OutputsFacade : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The root has to exist first: the facade is constructed over a reference to the core it
        // owns.
        root = std::make_unique<test_support::Root>();
        outputs = std::make_unique<core::facade::Outputs>(*root->root);
        auto* const recordings = engine()->settings()->recordings();
        // The settings the recording tests rely on are fixed here, so their results don't hang on
        // defaults: files land in the test's own folder, as Mp4 and without a duplicate.
        recordings->setFolder(QString::fromStdString(folder.str()));
        recordings->setDuplicateEnabled(false);
        recordings->setType(core::settings::RecordingType::Mp4);
    }

    // Also runs after an ASSERT has cut a test body short, so it has to cope with outputs left in
    // whatever state the test reached.
    void TearDown() override
    {
        core::video::Recorder* const recorder = engine()->recorder();
        // Stopping takes effect through events, so the stop is followed by a wait. A recorder
        // already stopped is not given the command again.
        if (recorder->state() != State::Stopped) {
            recorder->stop();
            // EXPECT, not ASSERT: an ASSERT would return from TearDown here and skip closing the
            // broadcasts and destroying the facade and the root.
            EXPECT_TRUE(
                test_support::eventuallyRunningEvents([&] { return recorder->state() == State::Stopped; }, generousMs));
        }
        core::media::rtmp::BroadcastManager* const manager = engine()->broadcaster();
        // Only streams that are opening or open are told to close; the wait below covers those
        // already on their way down, through the manager's overall state.
        for (auto* const stream : manager->streams())
            if (stream->state() == IBroadcastStreamState::Opening || stream->state() == IBroadcastStreamState::Opened)
                stream->close();
        EXPECT_TRUE(test_support::eventuallyRunningEvents(
            [&] { return manager->state() == IBroadcastStreamState::Closed; }, generousMs));
        engine()->ndiBroadcaster()->stopBroadcast();
        // Reverse of the order in SetUp: the facade refers to the core, so it goes while the core
        // still exists.
        outputs.reset();
        root.reset();
    }

    // Borrowed from the root, which keeps ownership. The pointer is good from SetUp until TearDown
    // resets the root.
    core::Core* engine() const { return root->root.get(); }

    // Gives false on a timeout and leaves the verdict to the caller, which picks ASSERT where
    // later steps need the state and EXPECT where they don't.
    bool recorderReaches(State state) const
    {
        return test_support::eventuallyRunningEvents([&] { return engine()->recorder()->state() == state; },
                                                     generousMs);
    }

    // A stored server for a broadcast to `url`, listed with the manager as the settings list it.
    core::media::rtmp::ServerInfo listServer(std::string const& uid, QString const& url)
    {
        QString const id = QString::fromStdString(uid);
        // The display name is derived from the uid: "facade-live" becomes "facade-live server".
        // The tests compare reported names with this form, so a change here must be made there
        // too.
        core::media::rtmp::ServerInfo const server(id, id + QStringLiteral(" server"), url, id, false, QString(),
                                                   QString());
        engine()->broadcaster()->addServer(server);
        // Handed back so that a test can later take the same server off the manager's list.
        return server;
    }

    // Declared first and therefore destroyed last: the folder is still there while the facade and
    // the engine writing into it go away.
    test_support::TempFolder folder;
    std::unique_ptr<test_support::Root> root;
    std::unique_ptr<core::facade::Outputs> outputs;
};

TEST_F(OutputsFacade, ARecordingStartsPausesResumesAndStopsOnTheRecorderAndItsFileIsAnnounced)
{
    // Both spies are set up before the first command, so that no report of the start is missed.
    QSignalSpy states(outputs.get(), &core::facade::Outputs::recordingStateChanged);
    QSignalSpy saved(outputs.get(), &core::facade::Outputs::recordingSaved);
    // The recorder's reports are posted to this thread: the signal tells the state as it is when one arrives.
    auto const toldAndReached = [&](State state) {
        // Waits for the recorder first and for the facade's signal second, since the signal may
        // come later than the state it tells. The two enumerations are compared as integers, so
        // their values must stay numerically aligned.
        return recorderReaches(state) && test_support::eventuallyRunningEvents([&] {
                   return !states.isEmpty() && int(states.last().at(0).value<RecordingState>()) == int(state);
               });
    };
    ASSERT_TRUE(outputs->startRecording());
    ASSERT_TRUE(toldAndReached(State::Recording));
    EXPECT_EQ(outputs->recordingState(), RecordingState::Recording);
    EXPECT_EQ(engine()->recorder()->frameSize(), engine()->videoCore()->frameSize())
        << "the recording takes the live output's frame size";

    // One method serves both directions: true pauses, false resumes. Each step waits for its
    // state, because the next command is allowed only from there.
    ASSERT_TRUE(outputs->pauseRecording(true));
    ASSERT_TRUE(toldAndReached(State::Paused));
    ASSERT_TRUE(outputs->pauseRecording(false));
    ASSERT_TRUE(toldAndReached(State::Recording));
    ASSERT_TRUE(outputs->stopRecording());
    ASSERT_TRUE(toldAndReached(State::Stopped));
    // The announcement is waited for separately from the Stopped state, as the one does not imply
    // that the other has been delivered.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return saved.count() == 1; }, generousMs));

    QStringList const files = saved.at(0).at(0).toStringList();
    ASSERT_FALSE(files.isEmpty());
    // The path announced by the signal and the one the facade answers on request must be the same
    // file.
    EXPECT_EQ(files.first(), outputs->recordedFile());
    EXPECT_EQ(QFileInfo(files.first()).absolutePath(), QDir(QString::fromStdString(folder.str())).absolutePath());
    EXPECT_TRUE(QFileInfo(files.first()).size() > 0);
}

// A command the recorder's state does not allow leaves it as it is, and says so.
TEST_F(OutputsFacade, RecordingCommandsTheStateDoesNotAllowAreRefused)
{
    struct Row
    {
        char const* name;
        bool recording; // in a running recording, else with nothing recorded
        // A plain function pointer, so the lambdas in the table can't capture anything; the facade
        // comes in as the argument.
        bool (*command)(core::facade::Outputs&);
    };
    // The order of rows matters. The loop doesn't stop a recording, so the rows that need a
    // stopped recorder come first; the fourth row starts the recording and the fifth finds it
    // still running. TearDown stops it.
    Row const rows[] = {
        {"stop while stopped", false, [](core::facade::Outputs& o) { return o.stopRecording(); }},
        {"pause while stopped", false, [](core::facade::Outputs& o) { return o.pauseRecording(true); }},
        {"resume while stopped", false, [](core::facade::Outputs& o) { return o.pauseRecording(false); }},
        {"start while recording", true, [](core::facade::Outputs& o) { return o.startRecording(); }},
        {"resume while recording", true, [](core::facade::Outputs& o) { return o.pauseRecording(false); }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.recording) {
            // Starts a recording only if none is running. The return value is left unread because
            // the wait below checks the outcome.
            if (engine()->recorder()->state() == State::Stopped)
                outputs->startRecording();
            ASSERT_TRUE(recorderReaches(State::Recording));
        }
        State const before = engine()->recorder()->state();
        // A new spy for each row, so that only signals delivered during this row are judged.
        QSignalSpy states(outputs.get(), &core::facade::Outputs::recordingStateChanged);
        EXPECT_FALSE(row.command(*outputs));
        // Delivers what is already queued, so that a state change wrongly caused by the refused
        // command would show up in the checks below.
        QCoreApplication::processEvents();
        EXPECT_EQ(engine()->recorder()->state(), before);
        // A report of the start that came before may still arrive; it tells no other state.
        for (QList<QVariant> const& signal : states)
            EXPECT_EQ(int(signal.at(0).value<RecordingState>()), int(before));
    }
}

TEST_F(OutputsFacade, ARecordingIntoAMissingFolderIsReportedWithItsCause)
{
    QString const missing = QString::fromStdString(folder.str()) + QStringLiteral("/blocked");
    ASSERT_TRUE(QDir().mkpath(missing));
    engine()->settings()->recordings()->setFolder(missing);
    // The folder chosen has become a file: nothing can be written in it.
    ASSERT_TRUE(QDir(missing).removeRecursively());
    // An ordinary file in the folder's place blocks writing for every user. Removing write
    // permission would not stop a test run as root.
    QFile blocker(missing);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSignalSpy failed(outputs.get(), &core::facade::Outputs::recordingFailed);
    // The return value is not judged here; what counts is the failure signal that follows.
    outputs->startRecording();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return failed.count() == 1; }, generousMs));
    EXPECT_EQ(failed.at(0).at(0).toInt(), int(core::media::Error::OutputFolderMissing));
    // The second argument is the path of the file that was to be written, so its parent must be
    // the blocked folder.
    EXPECT_EQ(QFileInfo(failed.at(0).at(1).toString()).absolutePath(), missing);
    EXPECT_FALSE(failed.at(0).at(2).toBool()) << "nothing was recorded to keep";
    EXPECT_TRUE(recorderReaches(State::Stopped));
}

TEST_F(OutputsFacade, TheVirtualCamerasReadersAndItsStreamingSwitchReachTheInterface)
{
    QSignalSpy changed(outputs.get(), &core::facade::Outputs::cameraClientsChanged);
    // Two made-up process identifiers. This test reads them back as plain numbers, so no such
    // processes need to run.
    root->driver->setClients({41, 42});
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return outputs->cameraClients().size() == 2; }));
    // At least one notice rather than exactly one: the test does not fix in how many steps the
    // list of two arrives.
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(outputs->cameraClients().at(0).pid, 41);
    EXPECT_EQ(outputs->cameraClients().at(1).pid, 42);
    EXPECT_EQ(outputs->cameraClients().at(0).width, 0) << "a size the driver did not know";

    QSignalSpy streaming(outputs.get(), &core::facade::Outputs::streamingEnabledChanged);
    outputs->enableStreaming(false);
    EXPECT_FALSE(engine()->isStreamingEnabled());
    EXPECT_FALSE(outputs->isStreamingEnabled());
    // Repeats the state already set and must signal nothing. The calls false, false, true
    // therefore give two signals, false and then true.
    outputs->enableStreaming(false);
    outputs->enableStreaming(true);
    EXPECT_TRUE(engine()->isStreamingEnabled());
    ASSERT_EQ(streaming.count(), 2) << "only changes are signalled";
    EXPECT_FALSE(streaming.at(0).at(0).toBool());
    EXPECT_TRUE(streaming.at(1).at(0).toBool());
}

// The stream menu's readers are the camera's clients that run, named by their executables; a process that is not
// a client is neither listed nor brought forward.
TEST_F(OutputsFacade, TheCameraNameIsStoredOnlyWhenItIsAValidName)
{
    core::settings::General* const general = engine()->settings()->general();
    // Shows that a space inside the name and a digit are accepted, which the refused names below
    // do not cover.
    ASSERT_TRUE(outputs->setCameraName(QStringLiteral("Studio 2")));
    EXPECT_EQ(outputs->cameraName(), QStringLiteral("Studio 2"));
    EXPECT_EQ(general->virtualWebcamName(), QStringLiteral("Studio 2"));

    // Empty, leading space, trailing space, two names with characters outside ASCII, and 31
    // letters, which is one way to be too long. A name of 31 characters must stay refused if the
    // limit is ever moved.
    QString const refused[] = {QString(),
                               QStringLiteral(" Studio"),
                               QStringLiteral("Studio "),
                               QStringLiteral("Caf\u00e9"),
                               QStringLiteral("\u6771"),
                               QString(31, QLatin1Char('a'))};
    for (QString const& name : refused) {
        EXPECT_FALSE(outputs->setCameraName(name)) << name.toStdString();
        // Checked after each refusal, so a name that was refused but stored anyway is caught at
        // the very row that did it.
        EXPECT_EQ(general->virtualWebcamName(), QStringLiteral("Studio 2")) << name.toStdString();
    }
}

TEST_F(OutputsFacade, TheCamerasReadingApplicationsAreTheRunningClients)
{
    // A real process is needed because the facade reports the name of its executable. Thirty
    // seconds keep it alive through the checks; it is killed at the end.
    QProcess reader;
    reader.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(reader.waitForStarted());
    int const readerPid = int(reader.processId());
    // A client that ended: its identifier names no running process any more.
    QProcess ended;
    ended.start(QStringLiteral("true"), QStringList());
    ASSERT_TRUE(ended.waitForStarted());
    // Read before waitForFinished, since QProcess answers 0 for a process that has ended.
    int const endedPid = int(ended.processId());
    // Waiting also collects the ended child, so its identifier doesn't linger in the process table
    // as a zombie.
    ASSERT_TRUE(ended.waitForFinished());

    EXPECT_TRUE(outputs->cameraClientProcesses().isEmpty()) << "no client yet";
    root->driver->setClients({readerPid, endedPid});
    // Both identifiers are listed as clients; the ended one drops out only in
    // cameraClientProcesses, which is why two clients give one process below.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return outputs->cameraClients().size() == 2; }));

    QList<QPair<std::uint32_t, QString>> const processes = outputs->cameraClientProcesses();
    ASSERT_EQ(processes.size(), 1) << "only the running client";
    EXPECT_EQ(processes.at(0).first, std::uint32_t(readerPid));
    EXPECT_EQ(processes.at(0).second, QStringLiteral("sleep"));

    EXPECT_FALSE(outputs->applicationIcon(readerPid).isNull()) << "a generic icon where the reader has none";

    // This program's own identifier belongs to a running process that is not a client, so being
    // alive alone must not be enough; 0 and -1 name no single process.
    int const ownPid = int(QCoreApplication::applicationPid());
    for (int const notAClient : {0, -1, ownPid})
        EXPECT_FALSE(outputs->activateCameraClient(notAClient)) << notAClient;
    // QProcess ends the reader on its way out too, also when an assertion above returned early.
    reader.kill();
    reader.waitForFinished();
}

TEST_F(OutputsFacade, ABroadcastOpensIsHeldAndStopsByItsServersUid)
{
    // Local to the test body, so the server is gone before TearDown runs. The test stops its
    // broadcast itself while the server still answers.
    test_support::NginxRtmpServer nginx;
    listServer("facade-live", QString::fromStdString(nginx.url("live")));
    QSignalSpy states(outputs.get(), &core::facade::Outputs::broadcastStateChanged);
    QSignalSpy held(outputs.get(), &core::facade::Outputs::broadcastEnabledChanged);

    // Refused without a signal, which the count of two further down relies on.
    EXPECT_FALSE(outputs->enableBroadcast(false)) << "nothing is live to hold";
    EXPECT_TRUE(engine()->broadcaster()->isStreamingEnabled());

    ASSERT_TRUE(outputs->openBroadcast(QStringLiteral("FACADE-LIVE"))) << "the uid in any letter case";
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return outputs->broadcastState() == BroadcastState::Opened; }, generousMs));
    EXPECT_EQ(engine()->broadcaster()->state(), IBroadcastStreamState::Opened);
    EXPECT_FALSE(outputs->openBroadcast(QStringLiteral("facade-live"))) << "a live stream is not opened again";
    ASSERT_FALSE(states.isEmpty());
    EXPECT_EQ(states.last().at(0).value<BroadcastState>(), BroadcastState::Opened);

    QVector<core::facade::BroadcastStreamInfo> const streams = outputs->broadcastStreams();
    ASSERT_EQ(streams.size(), 1);
    EXPECT_EQ(streams[0].uid, QStringLiteral("facade-live"));
    EXPECT_EQ(streams[0].name, QStringLiteral("facade-live server"));
    EXPECT_EQ(streams[0].state, BroadcastState::Opened);

    // Holding leaves the broadcast listed and switches streaming off at the manager; true switches
    // it back on.
    ASSERT_TRUE(outputs->enableBroadcast(false));
    EXPECT_FALSE(engine()->broadcaster()->isStreamingEnabled());
    EXPECT_FALSE(outputs->isBroadcastEnabled());
    ASSERT_TRUE(outputs->enableBroadcast(true));
    EXPECT_TRUE(engine()->broadcaster()->isStreamingEnabled());
    // Exactly the two accepted calls, false then true. The refused one before the broadcast opened
    // is not among them.
    ASSERT_EQ(held.count(), 2);
    EXPECT_FALSE(held.at(0).at(0).toBool());
    EXPECT_TRUE(held.at(1).at(0).toBool());

    outputs->stopAllBroadcasts();
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return outputs->broadcastState() == BroadcastState::Closed; }, generousMs));
    EXPECT_EQ(states.last().at(0).value<BroadcastState>(), BroadcastState::Closed);
    EXPECT_FALSE(outputs->closeBroadcast(QStringLiteral("facade-live"))) << "a closed stream is not closed again";
}

// A uid that names no listed server, one whose server was taken off the list while the interface still showed it,
// and an empty one: refused, and no listed stream is touched.
TEST_F(OutputsFacade, ABroadcastNamedByAnUnknownOrRemovedServerIsRefused)
{
    // Both servers share one address, so the uid alone tells them apart. No open is accepted in
    // this test, so nothing has to listen there.
    core::media::rtmp::ServerInfo const removed = listServer("removed", QStringLiteral("rtmp://127.0.0.1:9/live"));
    listServer("kept", QStringLiteral("rtmp://127.0.0.1:9/live"));
    engine()->broadcaster()->removeServer(removed);
    ASSERT_EQ(engine()->broadcaster()->streams().size(), 1);

    struct Row
    {
        char const* name;
        QString uid;
    };
    Row const rows[] = {
        {"unknown", QStringLiteral("no-such-server")},
        {"removed", QStringLiteral("removed")},
        {"empty", QString()},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(outputs->openBroadcast(row.uid));
        EXPECT_FALSE(outputs->closeBroadcast(row.uid));
        // Looks at the manager and at each remaining stream, so an open that was refused but still
        // reached the listed server would be noticed.
        EXPECT_EQ(engine()->broadcaster()->state(), IBroadcastStreamState::Closed);
        for (auto* const stream : engine()->broadcaster()->streams())
            EXPECT_EQ(stream->state(), IBroadcastStreamState::Closed);
    }
    ASSERT_EQ(outputs->broadcastStreams().size(), 1);
    EXPECT_EQ(outputs->broadcastStreams()[0].uid, QStringLiteral("kept"));
}

TEST_F(OutputsFacade, ABroadcastThatCannotConnectIsReportedWithItsServersName)
{
    // A port that was just free on loopback: nothing answers there.
    quint16 port = 0;
    {
        // Listening without a port number lets the system pick a free one. The end of this block
        // closes the probe and frees the port for the broadcast to fail on.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    listServer("refused", QStringLiteral("rtmp://127.0.0.1:%1/live").arg(port));
    QSignalSpy failed(outputs.get(), &core::facade::Outputs::broadcastFailed);
    // True means only that the attempt was accepted; the failed connection is reported later by
    // the signal.
    ASSERT_TRUE(outputs->openBroadcast(QStringLiteral("refused")));
    // At least one report, so repeated ones don't fail the test; the first is the one examined.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return failed.count() >= 1; }, generousMs));
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("refused server"));
    EXPECT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return outputs->broadcastState() == BroadcastState::Closed; }, generousMs));
}

TEST_F(OutputsFacade, ASnapshotIsTakenOnceAtATimeAndWhereItWentIsTold)
{
    // No window is shown in this test, so rendering while hidden is switched on for the snapshot
    // to have a frame to take.
    engine()->videoCore()->setRenderWhileHidden(true);
    QString const snapshots = QString::fromStdString(folder.str()) + QStringLiteral("/Snapshots");
    ASSERT_TRUE(QDir().mkpath(snapshots));
    engine()->settings()->snapshots()->setFolder(snapshots);
    engine()->settings()->snapshots()->setDelay(0);
    EXPECT_EQ(outputs->snapshotsFolder(), snapshots);

    QSignalSpy taken(outputs.get(), &core::facade::Outputs::snapshotTaken);
    ASSERT_TRUE(outputs->takeSnapshot());
    EXPECT_TRUE(outputs->isSnapshotRunning());
    // No events run between the two calls, so the first snapshot is still under way when the
    // second is asked for.
    EXPECT_FALSE(outputs->takeSnapshot()) << "one snapshot at a time";
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return taken.count() == 1; }, generousMs));
    QString const file = taken.at(0).at(0).toString();
    EXPECT_EQ(QFileInfo(file).absolutePath(), snapshots);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(outputs->isSnapshotRunning());
    // One more pass over the queue gives a second announcement the chance to arrive before the
    // count is checked again.
    QCoreApplication::processEvents();
    EXPECT_EQ(taken.count(), 1) << "the refused second take made none";
}

TEST_F(OutputsFacade, ASnapshotThatCannotBeWrittenIsReportedWithItsFileAndCause)
{
    engine()->videoCore()->setRenderWhileHidden(true);
    // The folder chosen has become a file.
    QString const blocked = QString::fromStdString(folder.str()) + QStringLiteral("/not-a-folder");
    ASSERT_TRUE(QDir().mkpath(blocked));
    engine()->settings()->snapshots()->setFolder(blocked);
    engine()->settings()->snapshots()->setDelay(0);
    // Makes sure the setting took hold while the folder still existed; otherwise the failure below
    // might concern another path.
    ASSERT_EQ(outputs->snapshotsFolder(), blocked);
    ASSERT_TRUE(QDir(blocked).removeRecursively());
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QSignalSpy failed(outputs.get(), &core::facade::Outputs::snapshotFailed);
    ASSERT_TRUE(outputs->takeSnapshot());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return failed.count() == 1; }, generousMs));
    // The file name under the folder is chosen by the engine, so only the beginning of the path is
    // compared, and the cause only has to be some text.
    EXPECT_TRUE(failed.at(0).at(0).toString().startsWith(blocked));
    EXPECT_FALSE(failed.at(0).at(1).toString().isEmpty());
}

TEST_F(OutputsFacade, TheNdiOutputStartsAndStopsAndItsStateIsSignalled)
{
    QSignalSpy states(outputs.get(), &core::facade::Outputs::ndiStateChanged);
    outputs->startNdi(QStringLiteral("Facade output"));
    EXPECT_TRUE(engine()->ndiBroadcaster()->isStarted());
    EXPECT_TRUE(outputs->isNdiStarted());
    // A start while the output is running must signal nothing: start, start, stop gives two
    // signals, true and then false.
    outputs->startNdi(QStringLiteral("Another"));
    outputs->stopNdi();
    EXPECT_FALSE(engine()->ndiBroadcaster()->isStarted());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return states.count() == 2; }));
    EXPECT_TRUE(states.at(0).at(0).toBool());
    EXPECT_FALSE(states.at(1).at(0).toBool());
}

// A receiver of another process is counted on the video thread; the count reaches the facade queued on the
// interface thread: 1 while it watches, 0 once it is gone, and 0 while the output is stopped.
TEST_F(OutputsFacade, TheNdiReceiversAreCountedOnTheInterfaceThread)
{
    QSignalSpy counts(outputs.get(), &core::facade::Outputs::ndiConnectionsCountChanged);
    // The process identifier sets the name apart from that of another run; the peer is given the
    // same name to look for.
    std::string const name = "Facade count " + std::to_string(::getpid());
    EXPECT_EQ(outputs->ndiConnectionsCount(), 0);
    outputs->startNdi(QString::fromStdString(name));
    ASSERT_TRUE(outputs->isNdiStarted());
    // -1 stands for no signal so far, which keeps it apart from a signalled count of 0.
    auto const lastCount = [&] { return counts.isEmpty() ? -1 : counts.last().at(0).toInt(); };
    {
        // Declared before the peer and so destroyed after it: the log's folder outlasts the
        // process writing to it.
        test_support::TempFolder const peerFolder;
        test_support::BackgroundProcess peer;
        // The runtime path this program uses is passed on in the environment, so that both ends
        // are pointed at the same library.
        peer.start({VZ_NDI_PEER_PROGRAM, "receive", "--name", name}, (peerFolder.path() / "peer.log").string(), SIGKILL,
                   {{"VEZMORA_NDI_RUNTIME", core::media::ndi::runtimeLibraryPath().toStdString()}});
        // Requires the getter and the last signal to agree. EXPECT lets the test go on to stop the
        // peer even if the count did not arrive.
        EXPECT_TRUE(test_support::eventuallyRunningEvents(
            [&] { return outputs->ndiConnectionsCount() == 1 && lastCount() == 1; }, generousMs))
            << peer.log();
        peer.stop();
    }
    EXPECT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return outputs->ndiConnectionsCount() == 0 && lastCount() == 0; }, generousMs));
    outputs->stopNdi();
    EXPECT_EQ(outputs->ndiConnectionsCount(), 0);
    // A count still queued from before the stop would be delivered here; the last one told must
    // remain 0.
    QCoreApplication::processEvents();
    EXPECT_EQ(lastCount(), 0);
}

TEST_F(OutputsFacade, AnNdiOutputWithoutItsRuntimeIsReportedWithItsName)
{
    // The variable belongs to the whole process, so it is kept here and put back for the tests
    // that follow.
    QByteArray const previous = qgetenv("VEZMORA_NDI_RUNTIME");
    qputenv("VEZMORA_NDI_RUNTIME", QByteArray(folder.str().c_str()) + "/no-runtime.so");
    QSignalSpy failed(outputs.get(), &core::facade::Outputs::ndiFailed);
    outputs->startNdi(QStringLiteral("Without runtime"));
    // Stored instead of asserted at once: an ASSERT failing here would return before the variable
    // is put back.
    bool const reported = test_support::eventuallyRunningEvents([&] { return failed.count() == 1; });
    if (previous.isEmpty())
        qunsetenv("VEZMORA_NDI_RUNTIME");
    else
        qputenv("VEZMORA_NDI_RUNTIME", previous);
    ASSERT_TRUE(reported);
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("Without runtime"));
    EXPECT_FALSE(outputs->isNdiStarted());
}

} // namespace facade_outputs_test
