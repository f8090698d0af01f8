// The broadcast manager of a real engine root: its list of destinations, a broadcast opened and closed through it
// against nginx, its pause switch, a server that never answers (the interface thread goes on meanwhile), and a
// reader that stops, which moves the queue status up to Critical (the broadcast pauses) and back to Normal, with no
// gap in what the server recorded.

#include "core/core/core.h"
#include "core/core/sample_sender.h"
#include "core/media/rtmp/broadcast_manager.h"
#include "core/media/rtmp/broadcast_stream.h"
#include "core/media/rtmp/sample_stealer.h"
#include "libcore/settings/rtmp.h"
#include "libcore/settings/rtmp_server_info.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/settings/video.h"
#include "libcore/video/interfaces/i_core.h"
#include "tests/core/media/rtmp/mute_server.h"
#include "tests/core/media/rtmp/pattern_feed.h"
#include "tests/support/engine_root.h"
#include "tests/support/eventually.h"
#include "tests/support/http_servers.h"
#include "tests/support/movie_probe.h"
#include "tests/support/nginx_rtmp.h"
#include "tests/support/peak_memory.h"
#include "tests/support/test_main.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace broadcast_manager_tests {

using core::media::rtmp::BroadcastingStatus;
using core::media::rtmp::BroadcastManager;
using core::media::rtmp::IBroadcastStream;
using core::media::rtmp::IBroadcastStreamState;
using core::media::rtmp::ServerInfo;
using namespace std::chrono_literals;

ServerInfo entry(QString const& uid, QString const& url, QString const& key)
{
    return ServerInfo(uid, QStringLiteral("Server %1").arg(uid), url, key, false, QString(), QString());
}

IBroadcastStream* streamOf(BroadcastManager& manager, QString const& uid)
{
    for (IBroadcastStream* stream : manager.streams())
        if (stream->info().uid.compare(uid, Qt::CaseInsensitive) == 0)
            return stream;
    return nullptr;
}

class BroadcastManagerTest : public ::testing::Test
{
protected:
    BroadcastManagerTest() : manager(*root.root->broadcaster())
    {
        // As in the program: a write to a server that went away fails instead of ending the process.
        std::signal(SIGPIPE, SIG_IGN);
        // The engine's own frames and sound stay out; the test's pattern goes to the broadcast alone.
        root.root->enableStreaming(false);
        sender.registerStealer(manager.getSampleStealer());
        // A small picture keeps the encoder cheap.
        root.root->settings()->video()->setResolutionEnabled(core::video::resolution::Type::P240, true);
        root.video()->setResolutionType(core::video::resolution::Type::P240);
        frameSize = root.video()->frameSize();
    }
    ~BroadcastManagerTest() override
    {
        sender.unregisterStealer(manager.getSampleStealer());
        rtmp()->unlock();
        rtmp()->setServers({});
    }

    core::settings::Rtmp* rtmp() { return root.root->settings()->rtmp(); }

    test_support::Root root;
    BroadcastManager& manager;
    core::SampleSender sender;
    QSize frameSize;
};

TEST_F(BroadcastManagerTest, KeepsOneStreamPerEntryFromTheSettingsAndFromCallers)
{
    EXPECT_EQ(manager.state(), IBroadcastStreamState::Closed);
    EXPECT_TRUE(core::media::rtmp::isRtmpBroadcastingAvailable());
    QSignalSpy listChanged(&manager, &BroadcastManager::streamListChanged);

    rtmp()->setServers(
        {entry("stored-1", "rtmp://127.0.0.1/live", "k1"), entry("stored-2", "rtmp://127.0.0.1/x", "k2")});
    EXPECT_EQ(manager.streams().size(), 2);
    EXPECT_EQ(listChanged.count(), 2);

    // Equal entries are equal by uid in any letter case: the second is not added.
    listChanged.clear();
    manager.addServer(entry("Service-ABC", "rtmp://127.0.0.1/live", "k3"));
    manager.addServer(entry("service-abc", "rtmp://127.0.0.1/other", "k4"));
    EXPECT_EQ(manager.streams().size(), 3);
    EXPECT_EQ(listChanged.count(), 1);

    manager.removeServer(entry("not-listed", "rtmp://127.0.0.1/live", "k5"));
    EXPECT_EQ(listChanged.count(), 1);
    manager.removeServer(entry("SERVICE-abc", QString(), QString()));
    EXPECT_EQ(manager.streams().size(), 2);
    EXPECT_EQ(listChanged.count(), 2);

    // A stored list that becomes empty takes every stream with it, without a list signal.
    listChanged.clear();
    rtmp()->setServers({});
    EXPECT_TRUE(manager.streams().isEmpty());
    EXPECT_EQ(listChanged.count(), 0);
}

// The engine root hands in the settings, the video engine and itself as the host of the services' lookups; a
// manager without any one of them is refused before it connects to anything.
TEST_F(BroadcastManagerTest, IsRefusedWithoutItsSettingsVideoEngineOrServiceHost)
{
    core::settings::Rtmp* const settings = rtmp();
    core::video::ICore* const video = root.video();
    core::network::web::service::IServiceHost* const host = root.root.get();
    struct Case
    {
        char const* missing;
        core::settings::Rtmp* settings;
        core::video::ICore* video;
        core::network::web::service::IServiceHost* host;
    };
    for (Case const& c : {Case{"settings", nullptr, video, host}, Case{"video engine", settings, nullptr, host},
                          Case{"service host", settings, video, nullptr}})
        EXPECT_THROW(BroadcastManager(c.settings, c.video, c.host), std::invalid_argument) << c.missing;
}

TEST_F(BroadcastManagerTest, AnOpenedStreamGoesLiveLocksTheSettingsAndClosesAgain)
{
    test_support::NginxRtmpServer nginx;
    manager.addServer(entry("live", QString::fromStdString(nginx.url("live")), "manager-key"));
    IBroadcastStream* stream = streamOf(manager, "live");
    ASSERT_NE(stream, nullptr);
    QSignalSpy changes(&manager, &BroadcastManager::changeState);

    stream->open();
    EXPECT_TRUE(rtmp()->isLock());
    ASSERT_TRUE(
        test_support::eventuallyRunningEvents([&] { return manager.state() == IBroadcastStreamState::Opened; }));
    EXPECT_EQ(stream->state(), IBroadcastStreamState::Opened);
    EXPECT_TRUE(rtmp()->isLock());
    // The broadcaster's thread starts taking frames just after it reports the stream open.
    EXPECT_TRUE(
        test_support::eventuallyRunningEvents([&] { return manager.getSampleStealer()->canReceiveNextVideoFrame(); }));
    broadcast_tests::PatternFeed feed(sender, false, frameSize);
    feed.run(1500ms);

    stream->close();
    ASSERT_TRUE(
        test_support::eventuallyRunningEvents([&] { return manager.state() == IBroadcastStreamState::Closed; }));
    EXPECT_EQ(stream->state(), IBroadcastStreamState::Closed);
    EXPECT_FALSE(rtmp()->isLock());
    EXPECT_GE(changes.count(), 3);
    ASSERT_TRUE(nginx.waitForPublisherGone("manager-key"));
    EXPECT_FALSE(test_support::movie::frames(QString::fromStdString(nginx.recording("manager-key").string())).empty());
}

TEST_F(BroadcastManagerTest, AFailedConnectionClosesTheStreamAndReportsIt)
{
    manager.addServer(
        entry("nowhere", QStringLiteral("rtmp://127.0.0.1:%1/live").arg(test_support::freeLoopbackPort()), "lost-key"));
    IBroadcastStream* stream = streamOf(manager, "nowhere");
    ASSERT_NE(stream, nullptr);
    QSignalSpy errors(&manager, &BroadcastManager::streamError);
    stream->open();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return errors.count() == 1; }));
    EXPECT_EQ(errors.front().front().value<ServerInfo>().uid, "nowhere");
    EXPECT_EQ(stream->state(), IBroadcastStreamState::Closed);
    EXPECT_EQ(manager.state(), IBroadcastStreamState::Closed);
    EXPECT_FALSE(rtmp()->isLock());
}

// The pause switch announces a change only: nothing while no stream is connected (there is nothing to pause), and
// the same state twice gives one signal.
TEST_F(BroadcastManagerTest, ThePauseSwitchAnnouncesOnlyAChange)
{
    QSignalSpy enabled(&manager, &BroadcastManager::streamingEnabled);
    QSignalSpy disabled(&manager, &BroadcastManager::streamingDisabled);
    manager.enableStreaming(false);
    manager.enableStreaming(true);
    EXPECT_TRUE(manager.isStreamingEnabled());
    EXPECT_EQ(disabled.count(), 0) << "a pause with nothing connected was announced";
    EXPECT_EQ(enabled.count(), 0);

    test_support::NginxRtmpServer nginx;
    manager.addServer(entry("paused", QString::fromStdString(nginx.url("live")), "pause-key"));
    IBroadcastStream* stream = streamOf(manager, "paused");
    ASSERT_NE(stream, nullptr);
    stream->open();
    ASSERT_TRUE(
        test_support::eventuallyRunningEvents([&] { return manager.state() == IBroadcastStreamState::Opened; }));
    struct Step
    {
        bool on;
        bool enabledAfter;
        int enabledSignals;
        int disabledSignals;
    };
    for (Step const& step :
         {Step{false, false, 0, 1}, Step{false, false, 0, 1}, Step{true, true, 1, 1}, Step{true, true, 1, 1}}) {
        SCOPED_TRACE(step.on ? "on" : "off");
        manager.enableStreaming(step.on);
        EXPECT_EQ(manager.isStreamingEnabled(), step.enabledAfter);
        EXPECT_EQ(enabled.count(), step.enabledSignals);
        EXPECT_EQ(disabled.count(), step.disabledSignals);
    }
    stream->close();
    ASSERT_TRUE(
        test_support::eventuallyRunningEvents([&] { return manager.state() == IBroadcastStreamState::Closed; }));
}

// A server that takes the connection and never answers: the stream is Opening ("Connecting...") at once and stays so
// until the 5 s time-out, then Closed with the error reported; the interface thread's event loop keeps turning all
// along (its longest gap between turns of a 1 ms timer, the open() call itself included, stays within 50 ms).
TEST_F(BroadcastManagerTest, OpeningAStreamToAServerThatNeverAnswersLeavesTheEventLoopTurning)
{
    broadcast_tests::MuteServer mute;
    manager.addServer(entry("mute", QStringLiteral("rtmp://127.0.0.1:%1/live").arg(mute.port()), "mute-key"));
    IBroadcastStream* stream = streamOf(manager, "mute");
    ASSERT_NE(stream, nullptr);
    QSignalSpy errors(&manager, &BroadcastManager::streamError);
    std::vector<IBroadcastStreamState> states;
    QObject listener;
    QObject::connect(stream, &IBroadcastStream::stateChanged, &listener,
                     [&](IBroadcastStreamState state) { states.push_back(state); });

    qint64 longestGapMs = 0;
    QElapsedTimer sinceTurn;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestGapMs = std::max(longestGapMs, sinceTurn.restart()); });
    sinceTurn.start();
    ticker.start();

    auto const opened = std::chrono::steady_clock::now();
    stream->open();
    EXPECT_EQ(stream->state(), IBroadcastStreamState::Opening);
    EXPECT_EQ(manager.state(), IBroadcastStreamState::Opening);
    EXPECT_TRUE(rtmp()->isLock());
    // The interface's own loop runs until the stream has closed (or for 10 s).
    QEventLoop loop;
    QObject::connect(stream, &IBroadcastStream::stateChanged, &loop, [&](IBroadcastStreamState state) {
        if (state == IBroadcastStreamState::Closed)
            loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    auto const closedAfter = std::chrono::steady_clock::now() - opened;
    ticker.stop();
    ASSERT_EQ(stream->state(), IBroadcastStreamState::Closed);
    EXPECT_EQ(mute.accepted(), 1);

    EXPECT_LE(longestGapMs, 50) << "the event loop stalled while the stream connected";
    EXPECT_GE(closedAfter, 4500ms) << "closed before the time-out";
    EXPECT_LT(closedAfter, 8000ms);
    EXPECT_EQ(states,
              (std::vector<IBroadcastStreamState>{IBroadcastStreamState::Opening, IBroadcastStreamState::Closed}));
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(manager.state(), IBroadcastStreamState::Closed);
    EXPECT_FALSE(rtmp()->isLock());
}

TEST_F(BroadcastManagerTest, AReaderThatStopsPausesTheBroadcastUntilItReadsAgain)
{
    test_support::NginxRtmpServer nginx;
    test_support::PythonServer proxy("tcp_proxy.py", {std::to_string(nginx.port())});
    manager.addServer(entry("slow", QStringLiteral("rtmp://127.0.0.1:%1/live").arg(proxy.port()), "slow-key"));
    IBroadcastStream* stream = streamOf(manager, "slow");
    ASSERT_NE(stream, nullptr);
    std::vector<BroadcastingStatus> statuses;
    // The manager outlives this body, and the fixture's engine delivers what is still posted when it goes: the
    // listener ends the connection before the list it writes to is gone.
    QObject listener;
    QObject::connect(&manager, &BroadcastManager::broadcastQueueStateChanged, &listener,
                     [&](BroadcastingStatus status) { statuses.push_back(status); });
    stream->open();
    ASSERT_TRUE(
        test_support::eventuallyRunningEvents([&] { return manager.state() == IBroadcastStreamState::Opened; }));

    broadcast_tests::PatternFeed feed(sender, true, frameSize);
    feed.run(1000ms);
    std::filesystem::path const stall = proxy.folder() / "stall";
    std::ofstream(stall.string()) << "stall\n";
    // The queue grows by a second a second once the socket is full: Warning past 7.5 s, Alarm past 13.5 s, and
    // Critical past 15 s, which pauses the broadcast at the stealer.
    auto const deadline = std::chrono::steady_clock::now() + 30s;
    while (manager.broadcastQueueState() != BroadcastingStatus::Critical &&
           std::chrono::steady_clock::now() < deadline) {
        feed.run(100ms);
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(manager.broadcastQueueState(), BroadcastingStatus::Critical);
    EXPECT_EQ(statuses, (std::vector<BroadcastingStatus>{BroadcastingStatus::Warning, BroadcastingStatus::Alarm,
                                                         BroadcastingStatus::Critical}));
    EXPECT_FALSE(manager.isStreamingEnabled());
    EXPECT_FALSE(manager.getSampleStealer()->canReceiveNextVideoFrame());
    EXPECT_FALSE(manager.getSampleStealer()->canReceiveNextAudioFrame());
    // Paused, nothing more is taken: the memory stays where it is while the reader still reads nothing.
    long long const before = test_support::anonymousResidentKiB();
    feed.skip(2000ms);
    QCoreApplication::processEvents();
    EXPECT_LT(test_support::anonymousResidentKiB() - before, 2048);

    std::filesystem::remove(stall);
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return manager.broadcastQueueState() == BroadcastingStatus::Normal; }, 20000));
    EXPECT_TRUE(manager.isStreamingEnabled());
    feed.run(1500ms);
    stream->close();
    ASSERT_TRUE(
        test_support::eventuallyRunningEvents([&] { return manager.state() == IBroadcastStreamState::Closed; }, 10000));
    ASSERT_TRUE(nginx.waitForPublisherGone("slow-key"));

    std::vector<test_support::movie::FrameInfo> const frames =
        test_support::movie::frames(QString::fromStdString(nginx.recording("slow-key").string()));
    ASSERT_GE(frames.size(), 2u);
    // The pause lasted over two seconds; a loaded machine may drop frames (a whole run of the suite once left a step
    // of 1.4 s), never that many.
    EXPECT_LT(test_support::movie::largestTimeStep(frames), 1.8) << "the pause shows as a gap in the timeline";
}

} // namespace broadcast_manager_tests
