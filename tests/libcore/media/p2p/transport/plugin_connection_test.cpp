// The real plug-in, loaded by the transport from the build's library folder, against a webrtcbin peer in Python
// (tests/support/webrtc_peer.py), the signalling passed by the test. libnice gathers no candidate on loopback,
// so each test runs in a private network with a veth pair whose two ends carry one address each.

#include "libcore/media/p2p/channel/transport.h"

#include "tests/libcore/media/p2p/transport/webrtc_peer_process.h"
#include "tests/support/log_reader.h"
#include "tests/support/netns.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace transport = core::media::p2p::channel::transport;

using namespace p2p_media_test;

namespace {

class PluginConnection : public ::testing::Test
{
protected:
    void TearDown() override { transport::deinitialize(); }
};

} // namespace

// How one connection is made: who offers, and the codec the peer sends and accepts.
struct Dialogue
{
    PocketStageChannelMode mode;
    char const* peerArgument;
    char const* codec;
};

// The value of the description's first "a=<name>:" line.
std::string attribute(std::string const& sdp, std::string const& name)
{
    std::size_t const at = sdp.find("a=" + name + ":");
    if (at == std::string::npos)
        return {};
    std::size_t const start = at + name.size() + 3;
    return sdp.substr(start, sdp.find_first_of("\r\n", start) - start);
}

// Keeps the local description's text in localText.
void connectAndCarryMedia(Dialogue const& dialogue, std::string& localText)
{
    ASSERT_TRUE(makeVethPair());

    Peer peer("webrtc_peer.py", {dialogue.peerArgument});
    ASSERT_FALSE(peer.next(std::chrono::seconds(20)).isEmpty()) << "the peer did not start";

    Handler handler;
    PocketStageChannelContext context{-1, &handler};
    PocketStageChannelConfig config{uint32_t(dialogue.mode), 15, 1, 0, 1, 0};
    ASSERT_TRUE(transport::needICEServers());
    ASSERT_TRUE(transport::addChannel(&context, &config));
    EXPECT_NE(context.id, -1);
    bool const offers = dialogue.mode != PocketStageChannelModeCallIncoming;

    QString peerVideoCodec;
    Signalling const signalling = signalUntilConnected(peer, handler, context, offers, [&](QJsonObject const& message) {
        if (message.contains("incoming") && message["incoming"].toObject()["media"] == "video")
            peerVideoCodec = message["incoming"].toObject()["codec"].toString();
    });
    ASSERT_TRUE(signalling.described);
    std::string const& text = signalling.localText;
    localText = text;
    if (offers) {
        // H.264 offered before VP8, and Opus.
        std::size_t const line = text.find("m=video ");
        ASSERT_NE(line, std::string::npos) << text;
        EXPECT_NE(text.find(" 102 96", line), std::string::npos) << text.substr(line, 60);
        EXPECT_NE(text.find("a=rtpmap:102 H264/90000"), std::string::npos) << text;
        EXPECT_NE(text.find("a=rtpmap:96 VP8/90000"), std::string::npos) << text;
        EXPECT_NE(text.find("OPUS/48000/2"), std::string::npos) << text;
    }
    ASSERT_TRUE(signalling.answered);
    ASSERT_TRUE(signalling.peerConnected) << "the peer's ICE did not connect";
    {
        std::lock_guard<std::mutex> lock(handler.mutex);
        ASSERT_EQ(std::count(handler.states.begin(), handler.states.end(), 2u), 1);
        EXPECT_TRUE(handler.errors.empty());
    }

    // Pictures and sound out, at 30 pictures and 50 sound blocks a second; the sound that came in read back.
    MediaPump pump(context);

    PeerReception const reception = receptionAtPeer(peer, [&](QJsonObject const& message) {
        if (message.contains("incoming") && message["incoming"].toObject()["media"] == "video")
            peerVideoCodec = message["incoming"].toObject()["codec"].toString();
    });
    // Our side: ten counted pictures in a row and two seconds of sound, of which the second is steady.
    bool const received = handler.waitFor(
        [&] { return countsUp(handler.counters, 10) && handler.sound.size() >= std::size_t(Rate) * 3; });
    pump.stop();

    EXPECT_EQ(peerVideoCodec.toStdString(), dialogue.codec);
    EXPECT_EQ(reception.width, Width);
    EXPECT_EQ(reception.height, Height);
    EXPECT_TRUE(countsUp(reception.counters, 10)) << "the peer read " << reception.counters.size() << " counters";
    EXPECT_NEAR(reception.frequency, 1000.0, 10.0);
    ASSERT_TRUE(received);
    std::vector<int16_t> steady;
    {
        std::lock_guard<std::mutex> lock(handler.mutex);
        EXPECT_EQ(handler.width, Width);
        EXPECT_EQ(handler.height, Height);
        // The last second of what was read: the first holds the silence before the first packets.
        steady.assign(handler.sound.end() - Rate, handler.sound.end());
        EXPECT_TRUE(handler.errors.empty()) << "error " << handler.errors.front();
    }
    EXPECT_NEAR(frequencyOf(steady), 1000.0, 10.0);

    // Once the channel is removed nothing of it calls back, though the peer goes on sending.
    EXPECT_TRUE(transport::removeChannel(&context));
    int const callsAtRemoval = [&] {
        std::lock_guard<std::mutex> lock(handler.mutex);
        return handler.calls;
    }();
    transport::readAudio(&context, AudioBlock);
    EXPECT_FALSE(handler.waitFor([&] { return handler.calls != callsAtRemoval; }, std::chrono::milliseconds(500)));
}

TEST_F(PluginConnection, OffersH264AndCarriesPicturesAndSoundBothWays)
{
    if (test_support::runInPrivateNetwork({false, 55000}))
        return;
    // The plug-in's own log at its most verbose, from its first start in this process.
    test_support::TempFolder folder;
    std::string const logPath = folder.str() + "/gstreamer.log";
    ::setenv("GST_DEBUG", "vezmora-p2p:7", 1);
    ::setenv("GST_DEBUG_FILE", logPath.c_str(), 1);
    std::string local;
    connectAndCarryMedia({PocketStageChannelModePhoneLink, "--h264", "H264"}, local);
    transport::deinitialize();

    // Descriptions and candidates by type and size, never their text: it holds the ICE credentials.
    std::string const log = test_support::readFile(logPath);
    EXPECT_NE(log.find("local description ready: offer, " + std::to_string(local.size()) + " bytes"), std::string::npos)
        << log;
    EXPECT_NE(log.find("remote description: answer, "), std::string::npos);
    EXPECT_NE(log.find("local candidate host, "), std::string::npos);
    EXPECT_NE(log.find("remote candidate host, "), std::string::npos);
    std::string const password = attribute(local, "ice-pwd");
    ASSERT_GE(password.size(), 22u) << local;
    for (std::string const& secret : {password, attribute(local, "ice-ufrag"), attribute(local, "fingerprint"),
                                      std::string("a=ice-pwd"), std::string("candidate:")})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

// An incoming call answers the peer's offer, which has only VP8: the plug-in sends VP8.
TEST_F(PluginConnection, AnswersAVP8OfferAndCarriesPicturesAndSoundBothWays)
{
    if (test_support::runInPrivateNetwork({false, 55000}))
        return;
    std::string local;
    connectAndCarryMedia({PocketStageChannelModeCallIncoming, "--vp8-offer", "VP8"}, local);
}

// A channel removed while it is still making its offer and gathering, and while a sending thread still hands it
// pictures and sound: no callback after removeChannel returns.
TEST_F(PluginConnection, RemovedWhileNegotiatingCallsNothingAfterwards)
{
    if (test_support::runInPrivateNetwork())
        return;
    ASSERT_TRUE(makeVethPair());
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        Handler handler;
        PocketStageChannelContext context{-1, &handler};
        PocketStageChannelConfig config{PocketStageChannelModePhoneLink, 15, 1, 0, 1, 0};
        ASSERT_TRUE(transport::addChannel(&context, &config));
        if (round % 2 == 1)
            ASSERT_TRUE(handler.waitFor([&] { return !handler.states.empty(); }));
        std::atomic<bool> sending{true};
        std::thread sender([&] {
            std::vector<uint8_t> picture(std::size_t(Width) * Height * 4, 0);
            std::vector<int16_t> silence(AudioBlock * 2, 0);
            PocketStageVideoFrame const video{picture.data(), int32_t(picture.size()),    Width,
                                              Height,         PocketStageVideoFormatBGRA, 0};
            PocketStageAudioFrame const audio{silence.data(), AudioBlock, 2, Rate, 0};
            while (sending) {
                transport::sendVideo(&context, &video);
                transport::sendAudio(&context, &audio);
                transport::readAudio(&context, AudioBlock);
            }
        });
        EXPECT_TRUE(transport::removeChannel(&context));
        sending = false;
        sender.join();
        int calls;
        {
            std::lock_guard<std::mutex> lock(handler.mutex);
            calls = handler.calls;
        }
        EXPECT_FALSE(handler.waitFor([&] { return handler.calls != calls; }, std::chrono::milliseconds(200)));
    }
}

// An incoming call answers the remote offer; a text that is no description is refused with its code.
TEST_F(PluginConnection, RefusesARemoteDescriptionThatIsNone)
{
    if (test_support::runInPrivateNetwork())
        return;
    Handler handler;
    PocketStageChannelContext context{-1, &handler};
    PocketStageChannelConfig config{PocketStageChannelModeCallIncoming, 10, 1, 0, 1, 0};
    ASSERT_TRUE(transport::addChannel(&context, &config));
    struct Case
    {
        char const* type;
        char const* sdp;
    };
    for (Case const& c :
         {Case{"offer", "not a description"}, Case{"offer", ""}, Case{"pranswer", "v=0\r\n"}, Case{nullptr, nullptr}}) {
        SCOPED_TRACE(c.sdp ? c.sdp : "(null)");
        EXPECT_EQ(transport::setRemoteSDP(&context, {c.type, c.sdp}), int(PocketStageErrorRemoteDescription));
    }
    PocketStageICECandidate empty{"0", 0, nullptr};
    EXPECT_FALSE(transport::setRemoteICECandidate(&context, &empty));
    EXPECT_TRUE(transport::removeChannel(&context));
    // A removed channel is unknown to the plug-in.
    EXPECT_EQ(transport::setRemoteSDP(&context, {"offer", "v=0\r\n"}), int(PocketStageErrorSystem));
}

// A peer that answers and gives its candidate, then goes silent before a single check of ours reaches it: the
// checks go unanswered, so the channel never connects and ends in the network error; removing it afterwards is
// at once, and nothing of it calls back after.
TEST_F(PluginConnection, APeerSilentDuringICEEndsInTheNetworkError)
{
    if (test_support::runInPrivateNetwork())
        return;
    ASSERT_TRUE(makeVethPair());
    Peer peer("webrtc_peer.py", {"--h264"});
    ASSERT_FALSE(peer.next(std::chrono::seconds(20)).isEmpty()) << "the peer did not start";
    Handler handler;
    PocketStageChannelContext context{-1, &handler};
    PocketStageChannelConfig config{PocketStageChannelModePhoneLink, 15, 1, 0, 1, 0};
    ASSERT_TRUE(transport::addChannel(&context, &config));
    ASSERT_TRUE(handler.waitFor([&] { return !handler.states.empty(); }));
    PocketStageSessionDescription const local = transport::getLocalSDP(&context);
    ASSERT_STREQ(local.type, "offer");
    // Our candidates stay with us: the peer could not start checks of its own towards us.
    peer.send({{"sdp", QJsonObject{{"type", "offer"}, {"sdp", QString::fromUtf8(local.sdp)}}}});

    QByteArray answer;
    QJsonObject candidate;
    auto const deadline = std::chrono::steady_clock::now() + Patience;
    while (candidate.isEmpty() && std::chrono::steady_clock::now() < deadline) {
        QJsonObject const message = peer.next(std::chrono::milliseconds(100));
        if (message.contains("sdp"))
            answer = message["sdp"].toObject()["sdp"].toString().toUtf8();
        else if (message.contains("candidate") && !answer.isEmpty())
            candidate = message["candidate"].toObject();
    }
    ASSERT_FALSE(candidate.isEmpty()) << "the peer gave no answer and candidate";
    peer.silence();

    ASSERT_EQ(transport::setRemoteSDP(&context, {"answer", answer.constData()}), 0);
    QByteArray const line = candidate["candidate"].toString().toUtf8();
    PocketStageICECandidate remote{"", candidate["index"].toInt(), line.constData()};
    ASSERT_TRUE(transport::setRemoteICECandidate(&context, &remote));
    EXPECT_TRUE(handler.waitFor([&] { return !handler.errors.empty(); }, std::chrono::seconds(50)))
        << "no error while the peer stayed silent";
    {
        std::lock_guard<std::mutex> lock(handler.mutex);
        EXPECT_EQ(handler.errors, std::vector<uint32_t>{uint32_t(PocketStageErrorNetwork)});
        EXPECT_EQ(std::count(handler.states.begin(), handler.states.end(), uint32_t(PocketStageICEStateConnected)), 0);
    }
    auto const removing = std::chrono::steady_clock::now();
    EXPECT_TRUE(transport::removeChannel(&context));
    EXPECT_LT(std::chrono::steady_clock::now() - removing, std::chrono::seconds(2));
    int const calls = [&] {
        std::lock_guard<std::mutex> lock(handler.mutex);
        return handler.calls;
    }();
    EXPECT_FALSE(handler.waitFor([&] { return handler.calls != calls; }, std::chrono::milliseconds(200)));
}

// A handler that removes its channel from inside one of its own callbacks, on the plug-in's thread that calls it
// (or, for sound, on the thread that reads it): the removal returns at once, and nothing calls back after it.
class RemovingHandler : public Handler
{
public:
    enum class From
    {
        State,
        Candidate,
        Sound,
    };
    RemovingHandler(From from, PocketStageChannelContext* context) : from_(from), context_(context) {}

    void onICEStateChanged(uint32_t state) override
    {
        Handler::onICEStateChanged(state);
        if (from_ == From::State)
            removeOnce();
    }
    void onICECandidate(PocketStageICECandidate const* candidate) override
    {
        Handler::onICECandidate(candidate);
        if (from_ == From::Candidate)
            removeOnce();
    }
    void onAudioFrame(PocketStageAudioFrame const* frame) override
    {
        Handler::onAudioFrame(frame);
        if (from_ == From::Sound)
            removeOnce();
    }

    std::atomic<bool> removed{false};
    std::atomic<bool> removedTrue{false};
    std::atomic<int> callsAtRemoval{-1};

private:
    void removeOnce()
    {
        if (removed.exchange(true))
            return;
        removedTrue = transport::removeChannel(context_);
        std::lock_guard<std::mutex> lock(mutex);
        callsAtRemoval = calls;
        changed.notify_all();
    }

    From const from_;
    PocketStageChannelContext* const context_;
};

TEST_F(PluginConnection, RemovedFromInsideItsOwnCallbacks)
{
    if (test_support::runInPrivateNetwork())
        return;
    ASSERT_TRUE(makeVethPair());
    for (auto const from :
         {RemovingHandler::From::State, RemovingHandler::From::Candidate, RemovingHandler::From::Sound}) {
        SCOPED_TRACE(int(from));
        PocketStageChannelContext context{-1, nullptr};
        RemovingHandler handler(from, &context);
        context.handler = &handler;
        PocketStageChannelConfig config{PocketStageChannelModePhoneLink, 15, 1, 0, 1, 0};
        ASSERT_TRUE(transport::addChannel(&context, &config));
        if (from == RemovingHandler::From::Sound)
            transport::readAudio(&context, AudioBlock);
        ASSERT_TRUE(handler.waitFor([&] { return handler.callsAtRemoval >= 0; })) << "the handler never removed it";
        EXPECT_TRUE(handler.removedTrue);
        // Pictures and sound handed to the removed channel go nowhere.
        std::vector<uint8_t> picture(std::size_t(Width) * Height * 4, 0);
        PocketStageVideoFrame const video{picture.data(), int32_t(picture.size()),    Width,
                                          Height,         PocketStageVideoFormatBGRA, 0};
        transport::sendVideo(&context, &video);
        transport::readAudio(&context, AudioBlock);
        int const calls = handler.callsAtRemoval;
        EXPECT_FALSE(handler.waitFor([&] { return handler.calls != calls; }, std::chrono::milliseconds(300)));
    }
    // The pipelines stopping on their own threads are joined here, at the end of the plug-in.
    transport::deinitialize();
}
