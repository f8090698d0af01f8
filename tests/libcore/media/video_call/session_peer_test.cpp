// The video-call session against a real peer: contact B is the webrtcbin peer in Python
// (tests/support/webrtc_call_peer.py), whose signalling goes through the messaging stand-in with B's user id, over a
// veth pair of a private network. The call is made, B's hostile texts go unheard, the lower version is spoken, ICE
// connects and pictures and sound go both ways through the session; B hangs up, or stops in the middle of ICE; B
// calls and the session answers; the transport allocates on the TURN server the web API names.

#include "tests/libcore/media/p2p/transport/webrtc_peer_process.h"
#include "tests/libcore/media/video_call/session_fixture.h"
#include "tests/support/background_process.h"
#include "tests/support/netns.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

VZ_USE_TEST_MAIN(core_application);

using namespace call_test;
using namespace p2p_media_test;

namespace {

// What B told the test so far.
struct PeerView
{
    void read(Peer& peer, std::chrono::milliseconds wait = std::chrono::milliseconds(0))
    {
        for (QJsonObject message = peer.next(wait); !message.isEmpty();
             message = peer.next(std::chrono::milliseconds(0))) {
            if (message.contains("joined"))
                joined = message["joined"].toString();
            else if (message.contains("left"))
                left = message["left"].toString();
            else if (message.contains("command"))
                commands.push_back(message["command"].toObject());
            else if (message.contains("ice")) {
                QString const state = message["ice"].toString();
                connected = connected || state == "connected" || state == "completed";
            } else if (message.contains("video")) {
                QJsonObject const video = message["video"].toObject();
                width = video["width"].toInt();
                height = video["height"].toInt();
                counters.push_back(unsigned(video["counter"].toInt()));
            } else if (message.contains("audio"))
                frequency = message["audio"].toObject()["frequency"].toDouble();
        }
    }
    std::vector<QJsonObject> of(QString const& type) const
    {
        std::vector<QJsonObject> found;
        for (QJsonObject const& command : commands) {
            if (command["type"].toString() == type)
                found.push_back(command);
        }
        return found;
    }

    QString joined;
    QString left;
    std::vector<QJsonObject> commands;
    bool connected = false;
    int width = 0;
    int height = 0;
    std::vector<unsigned> counters;
    double frequency = 0;
};

// Pictures with a frame counter at 30 a second and a 440 Hz tone through the session, as the call's sender hands
// them over, and the peer's sound asked for, as the mix asks.
MediaTarget sessionTarget(video_call::Session& session)
{
    return {[&session](PocketStageVideoFrame const* frame) { session.sendVideo(frame); },
            [&session](PocketStageAudioFrame const* frame) { session.sendAudio(frame); },
            [&session](unsigned frames) { session.readAudio(frames); }};
}

class VideoCallSessionWithPeer : public SessionFixture
{
protected:
    VideoCallSessionWithPeer()
    {
        recorder_.onPicture = [this](PocketStageVideoFrame const* frame) {
            if (frame->format == PocketStageVideoFormatBGRA && frame->byteCount == frame->width * frame->height * 4 &&
                frame->width >= Bits * Block && frame->height >= Block)
                counters_.push_back(readCounter(frame->pixels, frame->width));
        };
    }

    std::vector<std::string> peerArguments(std::vector<std::string> extra) const
    {
        std::vector<std::string> arguments{QFileInfo(messaging_.outbox()).path().toStdString(), kPeer.toStdString()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return arguments;
    }

    // Runs the Qt event loop, reading what B says, until the condition holds; false after the time.
    bool spinUntil(Peer& peer, PeerView& view, std::function<bool()> const& done,
                   std::chrono::milliseconds timeout = Patience)
    {
        auto const deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            QCoreApplication::processEvents();
            view.read(peer, std::chrono::milliseconds(2));
        }
        return true;
    }

    bool connected()
    {
        std::vector<int> const states = recorder_.statesSoFar();
        return std::find(states.begin(), states.end(), int(video_call::Connected)) != states.end();
    }

    // Under the recorder's mutex.
    std::vector<unsigned> counters_;
};

} // namespace

TEST_F(VideoCallSessionWithPeer, CallsThePeerAndCarriesPicturesAndSoundBothWays)
{
    if (test_support::runInPrivateNetwork({false, 55000}))
        return;
    ASSERT_TRUE(makeVethPair());
    ASSERT_TRUE(signIn());
    Peer peer("webrtc_call_peer.py", peerArguments({"--silent", "--version", "12"}));
    ASSERT_FALSE(peer.next(std::chrono::seconds(20)).isEmpty()) << "the peer did not start";
    PeerView view;
    video_call::Session& session = makeSession();
    ASSERT_TRUE(session.callUser(kPeer));
    ASSERT_TRUE(spinUntil(peer, view, [&] { return !view.joined.isEmpty(); })) << "the session joined no channel";
    EXPECT_EQ(view.joined, kChannel);

    // Before B's own Ready: another member's Ready, a candidate and a text that is no command; then B's Ready twice.
    QString const candidate = commandText(
        "ICECandidate",
        {{"mid", "0"}, {"sdp", "candidate:1 1 UDP 2015363327 10.203.0.2 40000 typ host"}, {"mLineIndex", 0}});
    peer.send({{"relay", QJsonArray{readyText(15, "intruder")}}, {"from", "u9"}});
    peer.send({{"relay", QJsonArray{candidate, "not json"}}});
    peer.send({{"ready", 12}});
    peer.send({{"ready", 12}});

    ASSERT_TRUE(spinUntil(peer, view, [&] { return connected() && view.connected; }))
        << "ICE did not connect: session " << connected() << ", peer " << view.connected;
    EXPECT_TRUE(session.isConnected());
    {
        MediaPump pump(sessionTarget(session), 440.0);
        bool const peerReceived =
            spinUntil(peer, view, [&] { return countsUp(view.counters, 10) && view.frequency != 0; });
        bool const received = spinUntil(peer, view, [&] {
            std::lock_guard<std::mutex> lock(recorder_.mutex);
            return countsUp(counters_, 10) && recorder_.sound.size() >= std::size_t(Rate) * 3;
        });
        EXPECT_TRUE(peerReceived) << "the peer read " << view.counters.size() << " counters";
        EXPECT_TRUE(received) << "the session's client got " << recorder_.pictures << " pictures";
    }
    EXPECT_EQ(view.width, Width);
    EXPECT_EQ(view.height, Height);
    EXPECT_NEAR(view.frequency, 440.0, 10.0);
    EXPECT_EQ(session.videoFrameSize(), QSize(Width, Height));
    {
        std::lock_guard<std::mutex> lock(recorder_.mutex);
        EXPECT_EQ(recorder_.audioChannels, 2u);
        EXPECT_EQ(recorder_.audioRate, unsigned(Rate));
        // The steady last second, left channel, as 16-bit samples for the tone's frequency.
        std::vector<int16_t> steady;
        for (auto sample = recorder_.sound.end() - Rate; sample != recorder_.sound.end(); ++sample)
            steady.push_back(int16_t(std::lround(*sample * 32767.0f)));
        EXPECT_NEAR(frequencyOf(steady), 1000.0, 10.0);
    }

    // What B heard: one Ready at the lower version, the offer at that version, candidates.
    ASSERT_EQ(view.of("Ready").size(), 1u);
    EXPECT_EQ(view.of("Ready")[0]["data"].toObject()["version"].toInt(), 12);
    ASSERT_EQ(view.of("Sdp").size(), 1u);
    EXPECT_EQ(view.of("Sdp")[0]["data"].toObject()["type"], "offer");
    EXPECT_EQ(view.of("Sdp")[0]["data"].toObject()["version"].toInt(), 12);
    EXPECT_FALSE(view.of("ICECandidate").empty());
    EXPECT_TRUE(recorder_.codesSoFar().empty());

    // B hangs up: a normal end; the tear-down leaves the channel.
    peer.send({{"leave", "hangup"}});
    ASSERT_TRUE(spinUntil(peer, view, [&] { return !recorder_.codesSoFar().empty(); }));
    EXPECT_EQ(recorder_.codesSoFar(), std::vector<int>{5});
    EXPECT_FALSE(session.isConnected());
    session.disconnect();
    EXPECT_EQ(recorder_.statesSoFar(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(spinUntil(peer, view, [&] { return !view.left.isEmpty(); }));
    EXPECT_EQ(view.left, kChannel);
}

// B calls and the session answers: it joins the invitation's channel and says Ready first, B answers it and
// offers, and the session's answer connects the call; pictures go both ways.
TEST_F(VideoCallSessionWithPeer, AnswersThePeersCall)
{
    if (test_support::runInPrivateNetwork({false, 55000}))
        return;
    ASSERT_TRUE(makeVethPair());
    ASSERT_TRUE(signIn());
    Peer peer("webrtc_call_peer.py", peerArguments({"--calls"}));
    ASSERT_FALSE(peer.next(std::chrono::seconds(20)).isEmpty()) << "the peer did not start";
    PeerView view;
    video_call::Session& session = makeSession();
    ASSERT_TRUE(session.acceptIncomingCallFromUser(kPeer, kChannel));
    ASSERT_TRUE(spinUntil(peer, view, [&] { return connected() && view.connected; }))
        << "ICE did not connect: session " << connected() << ", peer " << view.connected;
    {
        MediaPump pump(sessionTarget(session), 440.0);
        EXPECT_TRUE(spinUntil(peer, view, [&] { return countsUp(view.counters, 10); }))
            << "the peer read " << view.counters.size() << " counters";
        EXPECT_TRUE(spinUntil(peer, view,
                              [&] {
                                  std::lock_guard<std::mutex> lock(recorder_.mutex);
                                  return countsUp(counters_, 10);
                              }))
            << "the session's client got " << recorder_.pictures << " pictures";
    }
    ASSERT_EQ(view.of("Ready").size(), 1u);
    EXPECT_EQ(view.of("Ready")[0]["data"].toObject()["version"].toInt(), 15);
    ASSERT_EQ(view.of("Sdp").size(), 1u);
    EXPECT_EQ(view.of("Sdp")[0]["data"].toObject()["type"], "answer");
    EXPECT_TRUE(recorder_.codesSoFar().empty());
    session.disconnect();
    EXPECT_EQ(recorder_.statesSoFar(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(spinUntil(peer, view, [&] { return !view.left.isEmpty(); }));
}

// The TURN server the web API names, with its user and credential, is the one the transport allocates its relay
// on: a coturn server on the veth pair's address, whose log shows the allocation of that user.
TEST_F(VideoCallSessionWithPeer, AllocatesOnTheTurnServerTheWebApiNames)
{
    if (test_support::runInPrivateNetwork({false, 55000}))
        return;
    ASSERT_TRUE(makeVethPair());
    test_support::TempFolder folder;
    std::string const log = folder.str() + "/turnserver.log";
    test_support::BackgroundProcess turn;
    // Verbose: only then does it log each allocation.
    turn.start({"turnserver", "-n",
                "-v",         "--listening-ip",
                "10.203.0.1", "--relay-ip",
                "10.203.0.1", "--listening-port",
                "3478",       "--lt-cred-mech",
                "--user",     "turn-user:" + kTurnSecret.toStdString(),
                "--realm",    "vezmora.test",
                "--no-tls",   "--no-dtls",
                "--no-cli",   "--simple-log",
                "--log-file", "stdout",
                "--userdb",   folder.str() + "/turndb",
                "--pidfile",  folder.str() + "/turnserver.pid"},
               log, SIGTERM);
    ASSERT_TRUE(test_support::eventually(
        [&] { return test_support::readTextFile(log).find("Total General servers") != std::string::npos; }, 20000))
        << test_support::lastPart(test_support::readTextFile(log));
    stunHosts_ = QJsonArray{
        QJsonObject{{"type", "stun"}, {"host", "stun:10.203.0.1:3478"}},
        QJsonObject{{"type", "turn"}, {"host", "turn:10.203.0.1:3478"}, {"user", "turn-user"}, {"pwd", kTurnSecret}}};
    script();
    ASSERT_TRUE(signIn());
    Peer peer("webrtc_call_peer.py", peerArguments({}));
    ASSERT_FALSE(peer.next(std::chrono::seconds(20)).isEmpty()) << "the peer did not start";
    PeerView view;
    video_call::Session& session = makeSession();
    ASSERT_TRUE(session.callUser(kPeer));
    ASSERT_TRUE(spinUntil(peer, view, [&] { return connected() && view.connected; }));
    auto const allocated = [&] {
        std::string const text = test_support::readTextFile(log);
        std::size_t const at = text.find("user <turn-user>: incoming packet ALLOCATE processed, success");
        return at != std::string::npos;
    };
    EXPECT_TRUE(spinUntil(peer, view, allocated, std::chrono::seconds(10)))
        << test_support::lastPart(test_support::readTextFile(log));
    EXPECT_TRUE(recorder_.codesSoFar().empty());
    session.disconnect();
}

// B stops once it has sent its answer and a candidate: the transport's network error ends the call with code 3, and
// frames handed to the session afterwards are dropped.
TEST_F(VideoCallSessionWithPeer, EndsWithTheNetworkCodeWhenThePeerStopsDuringIce)
{
    if (test_support::runInPrivateNetwork({false, 58000}))
        return;
    ASSERT_TRUE(makeVethPair());
    ASSERT_TRUE(signIn());
    Peer peer("webrtc_call_peer.py", peerArguments({"--stop-after-candidate"}));
    ASSERT_FALSE(peer.next(std::chrono::seconds(20)).isEmpty()) << "the peer did not start";
    PeerView view;
    video_call::Session& session = makeSession();
    ASSERT_TRUE(session.callUser(kPeer));
    EXPECT_TRUE(spinUntil(
        peer, view, [&] { return !recorder_.codesSoFar().empty(); }, std::chrono::seconds(50)))
        << "no end while the peer stayed stopped";
    EXPECT_EQ(recorder_.codesSoFar(), std::vector<int>{3});
    EXPECT_FALSE(connected());
    EXPECT_FALSE(session.isConnected());
    session.disconnect();
    EXPECT_EQ(recorder_.statesSoFar(), (std::vector<int>{1, 3, 4}));
}
