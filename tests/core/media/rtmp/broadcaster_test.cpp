// The broadcaster against nginx's RTMP module: one encode published to two applications, read back from nginx's
// recordings by ffprobe and ffmpeg; a server that joins late; a pause; servers that fail; and what the log shows.
// Connections are made on threads of the broadcaster's own: a server that never answers holds neither the caller
// nor the other servers, and a connection given up or left at the end is ended at once.

#include "core/core/sample_sender.h"
#include "core/media/rtmp/broadcaster.h"
#include "core/media/rtmp/sample_stealer.h"
#include "libcore/media/image_sample.h"
#include "libcore/settings/encoder.h"
#include "libcore/settings/rtmp_server_info.h"
#include "tests/core/media/rtmp/mute_server.h"
#include "tests/core/media/rtmp/pattern_feed.h"
#include "tests/support/eventually.h"
#include "tests/support/http_servers.h"
#include "tests/support/log_capture.h"
#include "tests/support/movie_probe.h"
#include "tests/support/nginx_rtmp.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QJsonArray>
#include <QSize>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

// The broadcaster thread runs an event loop, which needs an application object.
VZ_USE_TEST_MAIN(core_application);

// Named, not anonymous: the folder's tests are compiled in one batch.
namespace broadcaster_tests {

using core::media::rtmp::Broadcaster;
using core::media::rtmp::ServerInfo;
using namespace std::chrono_literals;
using broadcast_tests::kFps;
using broadcast_tests::kSize;
using broadcast_tests::MuteServer;
using broadcast_tests::PatternFeed;

struct Reports
{
    std::atomic<int> begins{0};
    std::atomic<int> ends{0};
    std::atomic<int> failures{0};
    std::atomic<int> errors{0};
};

class BroadcasterTest : public ::testing::Test
{
protected:
    BroadcasterTest()
    {
        // As in the program: a write to a server that went away fails instead of ending the process.
        std::signal(SIGPIPE, SIG_IGN);
        core::media::encoder::AACEncoderOptions audio;
        audio.bitrateType = core::media::encoder::AACBitrateType::Constant;
        audio.bitRate = 128;
        broadcaster.setOptions(1500, kSize, kFps, audio);
        QObject::connect(&broadcaster, &Broadcaster::broadcastingBegins,
                         [this](ServerInfo const&) { ++reports.begins; });
        QObject::connect(&broadcaster, &Broadcaster::broadcastingEnds, [this](ServerInfo const&) { ++reports.ends; });
        QObject::connect(&broadcaster, &Broadcaster::errorBeginningBroadcasting,
                         [this](ServerInfo const&) { ++reports.failures; });
        QObject::connect(&broadcaster, &Broadcaster::error, [this]() { ++reports.errors; });
        sender.registerStealer(broadcaster.getSampleStealer());
    }
    ~BroadcasterTest() override { sender.unregisterStealer(broadcaster.getSampleStealer()); }

    ServerInfo entry(char const* uid, std::string const& application, char const* key)
    {
        return ServerInfo(uid, QStringLiteral("Server %1").arg(uid), QString::fromStdString(nginx.url(application)),
                          key, false, QString(), QString());
    }

    // Ends every broadcast and waits until nginx has closed the recordings.
    void finish(std::vector<ServerInfo> const& servers, int endsExpected)
    {
        for (ServerInfo const& server : servers)
            broadcaster.removeServer(server);
        ASSERT_TRUE(test_support::eventually([&] { return reports.ends == endsExpected; }, 10000));
        for (ServerInfo const& server : servers)
            ASSERT_TRUE(nginx.waitForPublisherGone(server.streamKey.toStdString())) << nginx.errorLog();
    }

    QString recording(ServerInfo const& server, std::string const& application)
    {
        return QString::fromStdString(nginx.recording(server.streamKey.toStdString(), application).string());
    }

    test_support::NginxRtmpServer nginx;
    Reports reports;
    Broadcaster broadcaster;
    core::SampleSender sender;
};

void expectRecordingOfPattern(QString const& path, double seconds, char const* what)
{
    SCOPED_TRACE(what);
    test_support::movie::MovieInfo const info = test_support::movie::probe(path);
    ASSERT_TRUE(info.readable) << info.error.toStdString();
    EXPECT_EQ(info.video.codec, "h264");
    EXPECT_EQ(info.video.width, kSize.width());
    EXPECT_EQ(info.video.height, kSize.height());
    EXPECT_EQ(info.audio.codec, "aac");
    EXPECT_EQ(info.audio.sampleRate, 44100);
    EXPECT_EQ(info.audio.channels, 2);

    std::vector<test_support::movie::FrameInfo> const frames = test_support::movie::frames(path);
    // A server removed while another goes on does not get the pictures still inside the encoder: its look-ahead,
    // half a second.
    EXPECT_LE(static_cast<double>(frames.size()), seconds * kFps + 2);
    EXPECT_GE(static_cast<double>(frames.size()), seconds * kFps - 0.6 * kFps);
    ASSERT_FALSE(frames.empty());
    EXPECT_TRUE(frames.front().key) << "the first picture is not a key frame";
    std::vector<double> const flashes = test_support::movie::flashTimesAfterWholeFrames(frames);
    std::vector<double> const beeps = test_support::movie::beepTimes(test_support::movie::sound(path));
    EXPECT_GE(flashes.size(), static_cast<std::size_t>(seconds) - 2);
    EXPECT_LE(test_support::movie::largestFlashBeepDistance(flashes, beeps), 0.040)
        << "flashes " << ::testing::PrintToString(flashes) << ", beeps " << ::testing::PrintToString(beeps);
}

TEST_F(BroadcasterTest, OneEncodeReachesTwoApplicationsWithoutItsKeysInTheLog)
{
    ServerInfo const one = entry("one", "live", "alpha-key-5ecret");
    ServerInfo const two = entry("two", "live2", "beta-key-5ecret");
    std::string const log = test_support::textLoggedBy([&] {
        broadcaster.addServer(one);
        broadcaster.addServer(two);
        ASSERT_TRUE(test_support::eventually([&] { return reports.begins == 2 && broadcaster.isGrabbing(); }));
        PatternFeed feed(sender);
        feed.run(4000ms);
        finish({one, two}, 2);
    });
    EXPECT_EQ(reports.failures, 0);
    EXPECT_EQ(reports.errors, 0);
    expectRecordingOfPattern(recording(one, "live"), 4.0, "first application");
    expectRecordingOfPattern(recording(two, "live2"), 4.0, "second application");
    EXPECT_NE(log.find("Started broadcast to server: Server one"), std::string::npos) << log;
    EXPECT_EQ(log.find("5ecret"), std::string::npos) << log;
}

// A broadcast stopped on purpose (its last server removed, or the program closing) sends what its encoders still
// hold before the stream closes: the recording has every picture the encoder was given and sound to the same end.
TEST_F(BroadcasterTest, ADeliberateStopSendsEveryPictureAndTheSoundToTheEnd)
{
    struct Case
    {
        char const* what;
        bool closeProgram;
    };
    for (Case const& c : {Case{"the last server removed", false}, Case{"the program closing", true}}) {
        SCOPED_TRACE(c.what);
        auto own = std::make_unique<Broadcaster>();
        core::media::encoder::AACEncoderOptions audio;
        audio.bitrateType = core::media::encoder::AACBitrateType::Constant;
        audio.bitRate = 128;
        own->setOptions(1500, kSize, kFps, audio);
        Reports seen;
        QObject::connect(own.get(), &Broadcaster::broadcastingBegins, [&seen](ServerInfo const&) { ++seen.begins; });
        QObject::connect(own.get(), &Broadcaster::broadcastingEnds, [&seen](ServerInfo const&) { ++seen.ends; });
        core::SampleSender ownSender;
        ownSender.registerStealer(own->getSampleStealer());
        std::string const key = c.closeProgram ? "closed-key" : "stopped-key";
        ServerInfo const server = entry(key.c_str(), "live", key.c_str());
        own->addServer(server);
        ASSERT_TRUE(test_support::eventually([&] { return seen.begins == 1 && own->isGrabbing(); }));
        PatternFeed feed(ownSender);
        feed.run(3000ms);
        ownSender.unregisterStealer(own->getSampleStealer());
        if (c.closeProgram) {
            own.reset();
        } else {
            own->removeServer(server);
            ASSERT_TRUE(test_support::eventually([&] { return seen.ends == 1; }, 10000));
        }
        ASSERT_TRUE(nginx.waitForPublisherGone(key)) << nginx.errorLog();
        own.reset();

        QString const path = recording(server, "live");
        std::vector<test_support::movie::FrameInfo> const frames = test_support::movie::frames(path);
        // The encoder drops a picture only when it falls two behind, which a small picture on a loaded machine may.
        EXPECT_LE(static_cast<int>(frames.size()), feed.sentFrames());
        EXPECT_GE(static_cast<int>(frames.size()), feed.sentFrames() - 2) << "of " << feed.sentFrames() << " sent";
        ASSERT_FALSE(frames.empty());
        double const videoEnd = frames.back().time + 1.0 / kFps;
        EXPECT_NEAR(frames.back().time - frames.front().time, feed.lastFrameSeconds(), 1.0 / kFps);
        test_support::movie::Sound const sound = test_support::movie::sound(path);
        double const soundEnd = sound.startTime + static_cast<double>(sound.samples.size()) / 44100.0;
        EXPECT_NEAR(soundEnd, videoEnd, 1.0 / kFps)
            << "sound from " << sound.startTime << " s, pictures from " << frames.front().time << " s";
    }
}

TEST_F(BroadcasterTest, AServerAddedLaterStartsAtAKeyFrameInStep)
{
    ServerInfo const early = entry("early", "live", "early-key");
    ServerInfo const late = entry("late", "live2", "late-key");
    broadcaster.addServer(early);
    ASSERT_TRUE(test_support::eventually([&] { return reports.begins == 1 && broadcaster.isGrabbing(); }));
    PatternFeed feed(sender);
    feed.run(1500ms);
    broadcaster.addServer(late);
    ASSERT_TRUE(test_support::eventually([&] { return reports.begins == 2; }));
    feed.run(3500ms);
    finish({early, late}, 2);

    expectRecordingOfPattern(recording(early, "live"), 5.0, "the server from the start");
    std::vector<test_support::movie::FrameInfo> const frames = test_support::movie::frames(recording(late, "live2"));
    ASSERT_FALSE(frames.empty());
    EXPECT_TRUE(frames.front().key);
    // It joined at the encoder's next key frame, at most two seconds after it was added.
    EXPECT_GE(frames.size(), static_cast<std::size_t>(1.4 * kFps));
    // In step with its sound: both follow the same offset. (Under ThreadSanitizer on a loaded machine this has
    // come out at 47 ms once, against a few ms otherwise; a different offset for each would be a whole second.)
    EXPECT_LE(test_support::movie::largestFlashBeepDistance(
                  test_support::movie::flashTimesAfterWholeFrames(frames),
                  test_support::movie::beepTimes(test_support::movie::sound(recording(late, "live2")))),
              0.1);
}

TEST_F(BroadcasterTest, APauseLeavesNoGapInTheTimeline)
{
    ServerInfo const server = entry("paused", "live", "paused-key");
    broadcaster.addServer(server);
    ASSERT_TRUE(test_support::eventually([&] { return reports.begins == 1 && broadcaster.isGrabbing(); }));
    EXPECT_TRUE(broadcaster.isStreamingPaused()) << "true means: not paused";
    PatternFeed feed(sender);
    feed.run(2000ms);
    broadcaster.setPauseStreaming(true);
    EXPECT_FALSE(broadcaster.isGrabbing());
    EXPECT_FALSE(broadcaster.isStreamingPaused());
    EXPECT_FALSE(broadcaster.getSampleStealer()->canReceiveNextVideoFrame());
    feed.skip(1500ms);
    broadcaster.setPauseStreaming(false);
    EXPECT_TRUE(broadcaster.isGrabbing());
    feed.run(2000ms);
    finish({server}, 1);

    std::vector<test_support::movie::FrameInfo> const frames = test_support::movie::frames(recording(server, "live"));
    ASSERT_GE(frames.size(), 2u);
    // The pause lasted a second and a half; a loaded machine may drop a few frames, never that many.
    EXPECT_LT(test_support::movie::largestTimeStep(frames), 0.75) << "the pause shows as a gap";
    // Four seconds were fed; less the encoder's look-ahead at the end, more if the pause had counted.
    EXPECT_GT(frames.back().time - frames.front().time, 3.3);
    EXPECT_LT(frames.back().time - frames.front().time, 4.1);
}

TEST_F(BroadcasterTest, ServersThatCannotBeReachedFailOnceWithinTheTimeLimit)
{
    test_support::SilentServer silent;
    struct Case
    {
        char const* what;
        QString url;
    };
    std::vector<Case> const cases = {
        {"not an RTMP address", "http://127.0.0.1/live"},
        {"nothing listens", QStringLiteral("rtmp://127.0.0.1:%1/live").arg(test_support::freeLoopbackPort())},
        {"a server that never answers", QStringLiteral("rtmp://127.0.0.1:%1/live").arg(silent.port())},
    };
    int expected = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ServerInfo const server(c.what, c.what, c.url, "some-key", false, QString(), QString());
        auto const started = std::chrono::steady_clock::now();
        broadcaster.addServer(server);
        ++expected;
        ASSERT_TRUE(
            test_support::eventually([&] { return reports.failures == expected && reports.ends == expected; }, 8000));
        EXPECT_LT(std::chrono::steady_clock::now() - started, 6s);
        EXPECT_EQ(reports.begins, 0);
        EXPECT_FALSE(broadcaster.isGrabbing());
    }
    // Nothing tries again on its own.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(reports.failures, expected);
}

// A server that answers the connect with a login challenge (one that librtmp's own login code overran a buffer with,
// whatever the entry): the broadcast to it fails once, as any connection that fails, and the log says why.
TEST_F(BroadcasterTest, AServerThatAsksForALoginTheEntryLacksFailsOnceAndTheLogSaysWhy)
{
    test_support::TempFolder folder;
    std::string const challenge =
        "[ AccessManager.Reject ] : [ authmod=adobe ] : ?reason=needauth&user=u&salt=" + std::string(600, 'S');
    test_support::writeFileMakingFolders(folder.path() / "answers.txt",
                                         "string " + QByteArray::fromStdString(challenge).toBase64().toStdString());
    test_support::PythonServer responder("rtmp_responder.py", {"scripted", (folder.path() / "answers.txt").string()});
    ServerInfo const server("asking", "Server asking", QStringLiteral("rtmp://127.0.0.1:%1/live").arg(responder.port()),
                            "asking-key", false, QString(), QString());
    std::string const log = test_support::textLoggedBy([&] {
        broadcaster.addServer(server);
        ASSERT_TRUE(test_support::eventually([&] { return reports.failures == 1 && reports.ends == 1; }, 8000));
    });
    EXPECT_EQ(reports.begins, 0);
    EXPECT_FALSE(broadcaster.isGrabbing());
    EXPECT_TRUE(responder.isRunning());
    EXPECT_NE(log.find("asks for a publisher login (authmod=adobe), and the server entry has none"), std::string::npos)
        << log;
}

TEST_F(BroadcasterTest, AServerThatGoesAwayIsDroppedAndTheOthersGoOn)
{
    test_support::NginxRtmpServer other;
    ServerInfo const lost = entry("lost", "live", "lost-key");
    ServerInfo const kept(QStringLiteral("kept"), QStringLiteral("kept"), QString::fromStdString(other.url("live")),
                          QStringLiteral("kept-key"), false, QString(), QString());
    broadcaster.addServer(lost);
    broadcaster.addServer(kept);
    ASSERT_TRUE(test_support::eventually([&] { return reports.begins == 2 && broadcaster.isGrabbing(); }));
    PatternFeed feed(sender);
    feed.run(1000ms);
    nginx.kill();
    feed.run(2500ms);
    EXPECT_EQ(reports.failures, 1);
    EXPECT_EQ(reports.ends, 1);
    EXPECT_TRUE(broadcaster.isGrabbing());
    broadcaster.removeServer(kept);
    ASSERT_TRUE(test_support::eventually([&] { return reports.ends == 2; }, 10000));
    ASSERT_TRUE(other.waitForPublisherGone("kept-key"));
    std::vector<test_support::movie::FrameInfo> const frames =
        test_support::movie::frames(QString::fromStdString(other.recording("kept-key", "live").string()));
    EXPECT_GE(static_cast<double>(frames.size()), 3.5 * kFps - 0.6 * kFps);
    EXPECT_LE(static_cast<double>(frames.size()), 3.5 * kFps + 2);
    EXPECT_EQ(reports.failures, 1) << "the lost server was tried again";
}

// The program ends while a server has stopped reading and the thread is blocked writing to it: the end does not
// wait for that server.
TEST_F(BroadcasterTest, EndingWhileAServerReadsNothingDoesNotHang)
{
    test_support::PythonServer proxy("tcp_proxy.py", {std::to_string(nginx.port())});
    auto stalled = std::make_unique<Broadcaster>();
    core::media::encoder::AACEncoderOptions audio;
    audio.bitRate = 128;
    stalled->setOptions(3000, kSize, kFps, audio);
    std::atomic<unsigned long long> queued{0};
    QObject::connect(stalled.get(), &Broadcaster::queueLengthChanged,
                     [&](unsigned long long length) { queued = length; });
    core::SampleSender own;
    own.registerStealer(stalled->getSampleStealer());
    stalled->addServer(ServerInfo("stalled", "stalled", QStringLiteral("rtmp://127.0.0.1:%1/live").arg(proxy.port()),
                                  "stalled-key", false, QString(), QString()));
    ASSERT_TRUE(test_support::eventually([&] { return stalled->isGrabbing(); }));
    std::ofstream((proxy.folder() / "stall").string()) << "stall\n";
    PatternFeed feed(own, true);
    // Once the queue grows, the thread is stuck in a write.
    auto const deadline = std::chrono::steady_clock::now() + 20s;
    while (queued < 2000 && std::chrono::steady_clock::now() < deadline)
        feed.run(100ms);
    ASSERT_GE(queued, 2000u);
    own.unregisterStealer(stalled->getSampleStealer());
    auto const started = std::chrono::steady_clock::now();
    stalled.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
}

// A stop ends the H.264 encoder, whose thread is in the middle of a large noisy picture (more of them come than it
// keeps up with), with the encoder lock released. The broadcaster's own thread stops the encoders so when a broadcast
// fails; a helper thread stands in for it here, removing the last server, while this thread asks for the options in
// use again, which looks at them under the encoder lock: each of those calls returns at once.
TEST_F(BroadcasterTest, TheEncoderLockIsFreeWhileTheVideoEncoderEnds)
{
    QSize const large(3840, 2160);
    core::media::encoder::AACEncoderOptions audio;
    audio.bitrateType = core::media::encoder::AACBitrateType::Constant;
    audio.bitRate = 128;
    broadcaster.setOptions(20000, large, kFps, audio);
    ServerInfo const server = entry("large", "live", "large-key");
    broadcaster.addServer(server);
    ASSERT_TRUE(test_support::eventually([&] { return reports.begins == 1 && broadcaster.isGrabbing(); }));

    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread pictures([&] {
        PatternFeed feed(sender, true, large);
        while (!stop) {
            feed.run(100ms);
            ++frames;
        }
    });
    // The encoder is busy with pictures.
    EXPECT_TRUE(test_support::eventually([&] { return frames > 10; }, 10000));
    std::atomic<bool> stopped{false};
    std::chrono::steady_clock::duration stopTook{};
    std::thread failing([&] {
        auto const before = std::chrono::steady_clock::now();
        broadcaster.removeServer(server);
        stopTook = std::chrono::steady_clock::now() - before;
        stopped = true;
    });
    std::chrono::steady_clock::duration longest{};
    while (!stopped) {
        auto const before = std::chrono::steady_clock::now();
        broadcaster.setOptions(20000, large, kFps, audio);
        longest = std::max(longest, std::chrono::steady_clock::now() - before);
    }
    failing.join();
    stop = true;
    pictures.join();
    // A look at the options takes microseconds; a wait for the encoder's end takes as long as its picture.
    EXPECT_LT(longest, 100ms) << "the stop took "
                              << std::chrono::duration_cast<std::chrono::milliseconds>(stopTook).count() << " ms";
    ASSERT_TRUE(test_support::eventually([&] { return reports.ends == 1; }, 10000));
}

// Connections made on the broadcaster's connecting threads.
class BroadcasterConnectingTest : public BroadcasterTest
{
protected:
    ServerInfo muteEntry(char const* uid, MuteServer const& server)
    {
        return ServerInfo(uid, uid, QStringLiteral("rtmp://127.0.0.1:%1/live").arg(server.port()), "mute-key", false,
                          QString(), QString());
    }
};

// addServer hands the connection to a thread and returns: the server has taken it and said nothing, so nothing is
// reported yet; the broadcast to another server goes live meanwhile, and the mute one fails once at its time-out.
TEST_F(BroadcasterConnectingTest, AServerThatNeverAnswersHoldsNeitherTheCallerNorTheOtherServers)
{
    MuteServer mute;
    ServerInfo const waiting = muteEntry("mute", mute);
    ServerInfo const live = entry("live", "live", "live-key");
    broadcaster.addServer(waiting);
    EXPECT_EQ(reports.failures, 0) << "addServer waited for the server";
    broadcaster.addServer(live);
    ASSERT_TRUE(test_support::eventually([&] { return reports.begins == 1 && broadcaster.isGrabbing(); }));
    EXPECT_EQ(mute.accepted(), 1);
    EXPECT_EQ(reports.failures, 0);
    PatternFeed feed(sender);
    feed.run(1000ms);
    ASSERT_TRUE(test_support::eventually([&] { return reports.failures == 1 && reports.ends == 1; }, 8000));
    EXPECT_TRUE(test_support::eventually([&] { return mute.closed() == 1; }));
    EXPECT_TRUE(broadcaster.isGrabbing()) << "the failure ended the other broadcast";
    finish({live}, 2);
    EXPECT_EQ(reports.begins, 1);
    EXPECT_FALSE(test_support::movie::frames(recording(live, "live")).empty());
}

// A server given up while it connects: its end is reported before removeServer returns, its connection is closed
// at once rather than at the time-out, and nothing more comes of it, whether it is left so or added again.
TEST_F(BroadcasterConnectingTest, AServerRemovedWhileItConnectsIsGivenUpAtOnce)
{
    MuteServer mute;
    ServerInfo const server = muteEntry("given-up", mute);
    broadcaster.addServer(server);
    ASSERT_TRUE(test_support::eventually([&] { return mute.accepted() == 1; }));
    broadcaster.removeServer(server);
    EXPECT_EQ(reports.ends, 1);
    ASSERT_TRUE(test_support::eventually([&] { return mute.closed() == 1; }, 1000));
    // Added once more, the same entry connects anew; the first connection's failure is not this one's.
    broadcaster.addServer(server);
    ASSERT_TRUE(test_support::eventually([&] { return mute.accepted() == 2; }));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(reports.failures, 0);
    EXPECT_EQ(reports.begins, 0);
    EXPECT_EQ(reports.ends, 1);
    broadcaster.removeServer(server);
    EXPECT_EQ(reports.ends, 2);
    EXPECT_EQ(reports.failures, 0) << "a connection given up is not a failed broadcast";
}

// The same with nginx, which answers within milliseconds: an entry removed and added again at once connects once,
// and the report of the connection given up (its failure, or its readiness when it was quicker than the removal)
// does not touch the new one.
TEST_F(BroadcasterConnectingTest, AnEntryAddedAgainWhileItsFirstConnectionEndsGoesLiveOnce)
{
    ServerInfo const server = entry("again", "live", "again-key");
    broadcaster.addServer(server);
    broadcaster.removeServer(server);
    broadcaster.addServer(server);
    ASSERT_TRUE(test_support::eventually([&] { return reports.begins == 1 && broadcaster.isGrabbing(); }));
    PatternFeed feed(sender);
    feed.run(1500ms);
    EXPECT_EQ(reports.failures, 0);
    EXPECT_EQ(reports.ends, 1);
    finish({server}, 2);
    EXPECT_EQ(reports.begins, 1);
    EXPECT_FALSE(test_support::movie::frames(recording(server, "live")).empty());
}

// The end of the program while connections wait on mute servers does not wait for their time-outs.
TEST_F(BroadcasterConnectingTest, EndingWhileServersConnectDoesNotWaitForThem)
{
    MuteServer mute;
    auto ending = std::make_unique<Broadcaster>();
    std::atomic<int> begins{0};
    QObject::connect(ending.get(), &Broadcaster::broadcastingBegins, [&](ServerInfo const&) { ++begins; });
    ending->addServer(muteEntry("first", mute));
    ending->addServer(muteEntry("second", mute));
    ASSERT_TRUE(test_support::eventually([&] { return mute.accepted() == 2; }));
    auto const started = std::chrono::steady_clock::now();
    ending.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    EXPECT_TRUE(test_support::eventually([&] { return mute.closed() == 2; }, 1000));
    EXPECT_EQ(begins, 0);
}

} // namespace broadcaster_tests
