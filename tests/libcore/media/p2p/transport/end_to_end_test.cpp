// The peer-to-peer pieces as the phone link drives them: the rendezvous connection to the stand-in service, the
// in-channel commands over it, the real plug-in and a webrtcbin peer in Python that speaks to the same service
// (tests/support/webrtc_rendezvous_peer.py). The test's own road between the connection and the transport does
// what the channel does: Ready, the transport channel, the local description through SDPModifier in an Sdp command,
// the peer's answer and candidates checked before they reach the transport.

#include "libcore/media/p2p/channel/commands.h"
#include "libcore/media/p2p/channel/sdp_modifier.h"
#include "libcore/media/p2p/channel/transport.h"
#include "libcore/network/p2p/connection.h"
#include "tests/libcore/media/p2p/transport/webrtc_peer_process.h"
#include "tests/libcore/network/p2p/rendezvous_server.h"
#include "tests/support/netns.h"
#include "tests/support/peak_memory.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace channel = core::media::p2p::channel;
namespace transport = core::media::p2p::channel::transport;
namespace rendezvous = core::network::p2p;

using namespace p2p_media_test;

namespace {

QString const kChannel = QStringLiteral("channel-e2e");
QString const kDesktop = QStringLiteral("desktop-1");
QString const kPhone = QStringLiteral("phone-1");
constexpr int kVersion = 15;

// What became of one text that came over the rendezvous connection.
enum class Outcome
{
    NotJson,             // no JSON object: dropped
    Invalid,             // a command that broke its rules: dropped whole
    Ignored,             // a command this side does not act on, or not before the peer's Ready
    ChannelMade,         // the peer's Ready: answered, the transport channel made
    DescriptionSet,      // the peer's description reached the transport, which took it
    DescriptionRefused,  // ... and the transport refused it
    CandidateSet,        // a candidate reached the transport, which took it
    CandidateRefused,    // ... and the transport refused it
    CandidateOverBudget, // past the channel's budget: dropped
};

// Runs the Qt event loop until the condition holds; false after the time.
bool spinUntil(std::function<bool()> const& done, std::chrono::milliseconds timeout = Patience)
{
    auto const deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The desktop's end: the rendezvous connection, the transport channel and the signalling between them.
class Desktop
{
public:
    explicit Desktop(QString const& url) : connection(rendezvous::ConnectionInfo{url, kChannel, kDesktop})
    {
        QObject::connect(&connection, &rendezvous::Connection::messageRecevied,
                         [this](QString const& text) { outcomes.push_back(handle(text)); });
        QObject::connect(&connection, &rendezvous::Connection::failed,
                         [this](rendezvous::CommandError error) { failures.push_back(error); });
    }
    ~Desktop()
    {
        if (made)
            transport::removeChannel(&context);
    }
    Desktop(Desktop const&) = delete;
    Desktop& operator=(Desktop const&) = delete;

    // The local description once the transport has it, and after it the local candidates as they come: to the peer.
    void pump()
    {
        if (!described) {
            {
                std::lock_guard<std::mutex> lock(handler.mutex);
                if (std::count(handler.states.begin(), handler.states.end(),
                               uint32_t(PocketStageICEStateLocalDescriptionReady)) == 0)
                    return;
            }
            described = true;
            PocketStageSessionDescription const local = transport::getLocalSDP(&context);
            localType = QString::fromUtf8(local.type ? local.type : "");
            localText = QString::fromUtf8(local.sdp ? local.sdp : "");
            send(channel::SDPCommand(channel::SDPModifier(QStringLiteral("H264")).run(localText), localType, version));
        }
        std::vector<std::pair<int, std::string>> fresh;
        std::vector<std::string> mids;
        {
            std::lock_guard<std::mutex> lock(handler.mutex);
            fresh.assign(handler.candidates.begin() + std::ptrdiff_t(forwarded), handler.candidates.end());
            mids.assign(handler.mids.begin() + std::ptrdiff_t(forwarded), handler.mids.end());
            forwarded = handler.candidates.size();
        }
        for (std::size_t i = 0; i < fresh.size(); ++i)
            send(channel::ICECandidateCommand(QString::fromStdString(mids[i]), QString::fromStdString(fresh[i].second),
                                              fresh[i].first));
    }

    bool iceConnected()
    {
        std::lock_guard<std::mutex> lock(handler.mutex);
        return std::count(handler.states.begin(), handler.states.end(), uint32_t(PocketStageICEStateConnected)) > 0;
    }

    rendezvous::Connection connection;
    Handler handler;
    PocketStageChannelContext context{-1, &handler};
    channel::RemoteCandidateBudget budget;
    std::vector<Outcome> outcomes;
    std::vector<rendezvous::CommandError> failures;
    std::vector<int> descriptionResults;
    bool made = false;
    bool described = false;
    int version = kVersion;
    QString localType;
    QString localText;
    // The remote description as the transport got it: the plug-in reads it while it is set.
    QByteArray remoteType;
    QByteArray remoteText;

private:
    void send(channel::BaseCommand const& command)
    {
        EXPECT_TRUE(
            connection.sendMessage(QString::fromUtf8(QJsonDocument(command.toJSON()).toJson(QJsonDocument::Compact))));
    }

    Outcome handle(QString const& text)
    {
        QJsonDocument const document = QJsonDocument::fromJson(text.toUtf8());
        if (!document.isObject())
            return Outcome::NotJson;
        std::unique_ptr<channel::BaseCommand> const command(channel::BaseCommand::parse(document.object()));
        if (command->invalid())
            return Outcome::Invalid;
        switch (command->type()) {
        case channel::Ready: {
            auto const& ready = static_cast<channel::ReadyCommand const&>(*command);
            if (made)
                return Outcome::Ignored;
            if (ready.version != 0)
                version = std::min(version, ready.version);
            channel::ReadyCommand answer(kDesktop, version);
            answer.remoteControlRoles = QStringList{QStringLiteral("server")};
            send(answer);
            PocketStageChannelConfig config{
                PocketStageChannelModePhoneLink, int32_t(version), 1, 0, uint8_t(version >= 11 ? 1 : 0), 0};
            made = transport::addChannel(&context, &config);
            EXPECT_TRUE(made);
            return Outcome::ChannelMade;
        }
        case channel::Sdp: {
            auto const& sdp = static_cast<channel::SDPCommand const&>(*command);
            if (!made || sdp.version <= 1)
                return Outcome::Ignored;
            // Checked once more where it meets the transport, as every owner does.
            EXPECT_TRUE(channel::isWellFormedDescription(sdp.sdp));
            remoteType = sdp.sdpType.toUtf8();
            remoteText = sdp.sdp.toUtf8();
            int const result = transport::setRemoteSDP(&context, {remoteType.constData(), remoteText.constData()});
            descriptionResults.push_back(result);
            return result == 0 ? Outcome::DescriptionSet : Outcome::DescriptionRefused;
        }
        case channel::ICECandidate: {
            auto const& candidate = static_cast<channel::ICECandidateCommand const&>(*command);
            if (!made)
                return Outcome::Ignored;
            if (!budget.take(candidate))
                return Outcome::CandidateOverBudget;
            QByteArray const mid = candidate.mid.toUtf8();
            QByteArray const line = candidate.sdp.toUtf8();
            PocketStageICECandidate remote{mid.constData(), candidate.mLineIndex, line.constData()};
            return transport::setRemoteICECandidate(&context, &remote) ? Outcome::CandidateSet
                                                                       : Outcome::CandidateRefused;
        }
        default:
            return Outcome::Ignored;
        }
    }

    std::size_t forwarded = 0;
};

// The peer's lines read so far, and the ones that matter here kept.
struct PeerView
{
    bool joined = false;
    bool connected = false;
    QString answerType;
    int answerVersion = 0;
    QString videoCodec;
    QString disconnectStatus;
    bool socketClosed = false;
    std::vector<QJsonObject> commands;
    std::vector<unsigned> counters;
    int width = 0;
    int height = 0;
    double frequency = 0;

    void read(Peer& peer, std::chrono::milliseconds wait = std::chrono::milliseconds(0))
    {
        for (QJsonObject message = peer.next(wait); !message.isEmpty();
             message = peer.next(std::chrono::milliseconds(0))) {
            QString const road = message["rendezvous"].toString();
            if (road == "joined") {
                joined = true;
            } else if (road == "disconnect") {
                disconnectStatus = message["status"].toString();
            } else if (road == "closed") {
                socketClosed = true;
            } else if (message.contains("command")) {
                commands.push_back(message["command"].toObject());
            } else if (message.contains("ice")) {
                QString const state = message["ice"].toString();
                connected = connected || state == "connected" || state == "completed";
            } else if (message.contains("incoming") && message["incoming"].toObject()["media"] == "video") {
                videoCodec = message["incoming"].toObject()["codec"].toString();
            } else if (message.contains("video")) {
                QJsonObject const video = message["video"].toObject();
                width = video["width"].toInt();
                height = video["height"].toInt();
                counters.push_back(unsigned(video["counter"].toInt()));
            } else if (message.contains("audio")) {
                frequency = message["audio"].toObject()["frequency"].toDouble();
            }
        }
    }

    // The first command of the type that came from the desktop, or an empty object.
    QJsonObject command(QString const& type) const
    {
        for (QJsonObject const& c : commands) {
            if (c["type"] == type)
                return c;
        }
        return {};
    }
};

std::vector<std::string> peerArguments(test_support::RendezvousServer const& server)
{
    return {server.url().toStdString(), kChannel.toStdString(), kPhone.toStdString()};
}

// Both ends joined, Ready both ways, the offer and the answer, candidates both ways, until ICE is up on both.
void connectBothEnds(Desktop& desktop, Peer& peer, PeerView& view)
{
    ASSERT_TRUE(transport::needICEServers());
    ASSERT_TRUE(desktop.connection.open());
    bool const up = spinUntil([&] {
        view.read(peer);
        desktop.pump();
        return desktop.iceConnected() && view.connected;
    });
    view.read(peer);
    ASSERT_TRUE(view.joined) << "the peer did not join the channel";
    ASSERT_TRUE(desktop.made) << "no Ready from the peer";
    ASSERT_TRUE(desktop.described) << "the transport made no local description";
    ASSERT_TRUE(up) << "ICE did not connect: desktop " << desktop.iceConnected() << ", peer " << view.connected;

    EXPECT_EQ(desktop.connection.status(), rendezvous::Connection::Connected);
    EXPECT_TRUE(desktop.failures.empty());
    EXPECT_EQ(desktop.localType, "offer");
    EXPECT_EQ(desktop.descriptionResults, std::vector<int>{0});
    // The outcomes in their order: the Ready first, then the answer, then only candidates the transport took.
    ASSERT_GE(desktop.outcomes.size(), 3u);
    EXPECT_EQ(desktop.outcomes[0], Outcome::ChannelMade);
    EXPECT_EQ(desktop.outcomes[1], Outcome::DescriptionSet);
    for (std::size_t i = 2; i < desktop.outcomes.size(); ++i)
        EXPECT_EQ(desktop.outcomes[i], Outcome::CandidateSet) << i;
    EXPECT_EQ(desktop.budget.taken(), int(desktop.outcomes.size()) - 2);

    // What the peer got from the desktop: its Ready with the server role, an offer of this version, candidates.
    QJsonObject const ready = view.command("Ready");
    EXPECT_EQ(ready["data"].toObject()["device_id"], kDesktop);
    EXPECT_EQ(ready["data"].toObject()["version"], kVersion);
    EXPECT_EQ(ready["data"].toObject()["remote_control_support"].toArray(), QJsonArray{"server"});
    QJsonObject const offer = view.command("Sdp");
    EXPECT_EQ(offer["data"].toObject()["type"], "offer");
    EXPECT_EQ(offer["data"].toObject()["version"], kVersion);
    EXPECT_FALSE(view.command("ICECandidate").isEmpty());
    std::lock_guard<std::mutex> lock(desktop.handler.mutex);
    EXPECT_TRUE(desktop.handler.errors.empty());
}

// One end closes the rendezvous connection and the other hears "user_closed"; then the transport channel goes
// and calls nothing afterwards.
void closeAndRemove(Desktop& desktop, Peer& peer, PeerView& view, bool peerCloses = false)
{
    if (peerCloses) {
        peer.send({{"close", true}});
        EXPECT_TRUE(spinUntil([&] { return !desktop.failures.empty(); }));
        EXPECT_EQ(desktop.failures, std::vector<rendezvous::CommandError>{rendezvous::UserClosed});
        EXPECT_TRUE(spinUntil([&] { return desktop.connection.status() == rendezvous::Connection::Disconnected; }));
    } else {
        desktop.connection.close();
        EXPECT_TRUE(spinUntil([&] {
            view.read(peer);
            return !view.disconnectStatus.isEmpty();
        }));
        EXPECT_EQ(view.disconnectStatus, "user_closed");
        EXPECT_EQ(desktop.connection.status(), rendezvous::Connection::Disconnected);
    }

    EXPECT_TRUE(transport::removeChannel(&desktop.context));
    desktop.made = false;
    int const callsAtRemoval = [&] {
        std::lock_guard<std::mutex> lock(desktop.handler.mutex);
        return desktop.handler.calls;
    }();
    transport::readAudio(&desktop.context, AudioBlock);
    EXPECT_FALSE(desktop.handler.waitFor([&] { return desktop.handler.calls != callsAtRemoval; },
                                         std::chrono::milliseconds(500)));
}

class EndToEnd : public ::testing::Test
{
protected:
    void TearDown() override { transport::deinitialize(); }
};

} // namespace

TEST_F(EndToEnd, ConnectsThroughTheRendezvousAndCarriesPicturesAndSoundBothWays)
{
    if (test_support::runInPrivateNetwork({false, 55000}))
        return;
    ASSERT_TRUE(makeVethPair());
    test_support::RendezvousServer server;
    Peer peer("webrtc_rendezvous_peer.py", peerArguments(server));
    ASSERT_FALSE(peer.next(std::chrono::seconds(20)).isEmpty()) << "the peer did not start";
    PeerView view;
    Desktop desktop(server.url());
    connectBothEnds(desktop, peer, view);
    if (HasFatalFailure())
        return;
    // The offer as it reached the peer: H.264 (102) before VP8 (96) in its video section.
    QString const videoLine = view.command("Sdp")["data"].toObject()["video"].toString();
    EXPECT_TRUE(videoLine.startsWith("m=video ") && videoLine.contains(" 102 96")) << videoLine.toStdString();

    MediaPump pump(desktop.context);
    bool const peerReceived = spinUntil([&] {
        view.read(peer, std::chrono::milliseconds(20));
        return countsUp(view.counters, 10) && view.frequency != 0;
    });
    bool const received = desktop.handler.waitFor([&] {
        return countsUp(desktop.handler.counters, 10) && desktop.handler.sound.size() >= std::size_t(Rate) * 3;
    });
    pump.stop();

    EXPECT_TRUE(peerReceived) << "the peer read " << view.counters.size() << " counters";
    EXPECT_EQ(view.videoCodec, "H264");
    EXPECT_EQ(view.width, Width);
    EXPECT_EQ(view.height, Height);
    EXPECT_NEAR(view.frequency, 1000.0, 10.0);
    ASSERT_TRUE(received);
    std::vector<int16_t> steady;
    {
        std::lock_guard<std::mutex> lock(desktop.handler.mutex);
        EXPECT_EQ(desktop.handler.width, Width);
        EXPECT_EQ(desktop.handler.height, Height);
        steady.assign(desktop.handler.sound.end() - Rate, desktop.handler.sound.end());
        EXPECT_TRUE(desktop.handler.errors.empty());
    }
    EXPECT_NEAR(frequencyOf(steady), 1000.0, 10.0);

    closeAndRemove(desktop, peer, view);
}

// What a hostile peer or service sends on the same road, once the channel is up: each refused where the pieces
// refuse it, the channel and the connection still standing.
TEST_F(EndToEnd, RefusesHostileSignallingAndGoesOn)
{
    if (test_support::runInPrivateNetwork({false, 55000}))
        return;
    ASSERT_TRUE(makeVethPair());
    test_support::RendezvousServer server;
    Peer peer("webrtc_rendezvous_peer.py", peerArguments(server));
    ASSERT_FALSE(peer.next(std::chrono::seconds(20)).isEmpty()) << "the peer did not start";
    PeerView view;
    Desktop desktop(server.url());
    connectBothEnds(desktop, peer, view);
    if (HasFatalFailure())
        return;

    auto const sdpCommand = [](QString const& type, QString const& sdp) {
        QJsonObject const inner{{"sdp", sdp}, {"type", type}, {"version", kVersion}};
        QString const text = QString::fromUtf8(QJsonDocument(inner).toJson(QJsonDocument::Compact));
        return QString::fromUtf8(QJsonDocument(QJsonObject{{"type", "Sdp"}, {"data", QJsonObject{{"sdp", text}}}})
                                     .toJson(QJsonDocument::Compact));
    };
    auto const candidateCommand = [](QString const& line) {
        QJsonObject const data{{"mid", ""}, {"sdp", line}, {"mLineIndex", 0}};
        return QString::fromUtf8(
            QJsonDocument(QJsonObject{{"type", "ICECandidate"}, {"data", data}}).toJson(QJsonDocument::Compact));
    };
    QString const audioOnly = "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\na=group:BUNDLE audio0\r\n"
                              "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\nc=IN IP4 0.0.0.0\r\na=mid:audio0\r\n"
                              "a=rtpmap:111 OPUS/48000/2\r\na=sendrecv\r\n";
    QString const oversized = "v=0\r\na=x-padding:" + QString(channel::kMaxDescriptionBytes, QLatin1Char('x')) + "\r\n";
    QStringList many;
    for (int i = 0; i < 1000; ++i)
        many << candidateCommand(
            QStringLiteral("candidate:%1 1 udp 2113937151 10.203.0.9 %2 typ host").arg(100 + i).arg(20000 + i));

    struct Case
    {
        char const* what;
        QStringList fromPeer; // relayed by the peer as its messages
        QString fromService;  // one frame the service itself sends to the desktop
        std::vector<Outcome> outcomes;
    };
    int const budgetLeft = channel::kMaxRemoteCandidates - desktop.budget.taken();
    std::vector<Outcome> manyOutcomes(std::size_t(budgetLeft), Outcome::CandidateSet);
    manyOutcomes.resize(1000, Outcome::CandidateOverBudget);
    Case const cases[] = {
        {"a description over 64 KiB", {sdpCommand("answer", oversized)}, {}, {Outcome::Invalid}},
        // Well formed, so it reaches the transport, which has its answer already and refuses another.
        {"a second answer, of sound alone", {sdpCommand("answer", audioOnly)}, {}, {Outcome::DescriptionRefused}},
        {"a candidate with a port out of range",
         {candidateCommand("candidate:1 1 udp 2113937151 10.203.0.9 70000 typ host")},
         {},
         {Outcome::Invalid}},
        {"a candidate with a line break in it",
         {candidateCommand("candidate:1 1 udp 2113937151 10.203.0.9 5000 typ host\r\na=ice-lite")},
         {},
         {Outcome::Invalid}},
        {"a message that is no JSON object", {"[1, 2]", "not json"}, {}, {Outcome::NotJson, Outcome::NotJson}},
        {"1,000 candidates", many, {}, manyOutcomes},
        // Dropped by the connection itself: nothing reaches the road, and the connection stays.
        {"a service frame that is no JSON", {}, "{\"command_type\": \"message\", \"message\": ", {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t const before = desktop.outcomes.size();
        if (!c.fromPeer.isEmpty())
            peer.send({{"relay", QJsonArray::fromStringList(c.fromPeer)}});
        if (!c.fromService.isEmpty())
            server.act(kDesktop, QJsonArray{QJsonObject{{"send", c.fromService}}});
        // A marker after the case from the same end: once it came, all of the case came before it.
        QString const marker = R"({"type":"MediaConstraints","data":{"optional":{"fps_limit":5}}})";
        if (!c.fromService.isEmpty())
            server.act(kDesktop, QJsonArray{QJsonObject{
                                     {"send", QJsonObject{{"command_type", "message"}, {"message", marker}}}}});
        else
            peer.send({{"relay", QJsonArray{marker}}});
        ASSERT_TRUE(spinUntil([&] { return desktop.outcomes.size() >= before + c.outcomes.size() + 1; }));
        std::vector<Outcome> const got(desktop.outcomes.begin() + std::ptrdiff_t(before), desktop.outcomes.end() - 1);
        EXPECT_EQ(got, c.outcomes);
        EXPECT_EQ(desktop.outcomes.back(), Outcome::Ignored);
        EXPECT_EQ(desktop.connection.status(), rendezvous::Connection::Connected);
        EXPECT_TRUE(desktop.failures.empty());
    }
    EXPECT_EQ(desktop.budget.taken(), channel::kMaxRemoteCandidates);
    EXPECT_EQ(desktop.descriptionResults.back(), int(PocketStageErrorRemoteDescription));

    // Memory stays flat: twenty more descriptions of 900 KB, each with a hundred candidates past the budget, leave
    // the heap where it was after the first three (which warm the heap and the streams up), though they are 18 MB of
    // text.
    QString const huge = "v=0\r\na=x-padding:" + QString(900 * 1000, QLatin1Char('x')) + "\r\n";
    QJsonArray round{sdpCommand("answer", huge)};
    for (int i = 0; i < 100; ++i)
        round.append(many[i]);
    long long heapBefore = 0;
    for (int i = 0; i < 23; ++i) {
        if (i == 3)
            heapBefore = test_support::anonymousResidentKiB();
        std::size_t const before = desktop.outcomes.size();
        peer.send({{"relay", round}});
        ASSERT_TRUE(spinUntil([&] { return desktop.outcomes.size() >= before + 101; })) << i;
        EXPECT_EQ(desktop.outcomes[before], Outcome::Invalid);
        EXPECT_EQ(desktop.outcomes.back(), Outcome::CandidateOverBudget);
    }
    ASSERT_GT(heapBefore, 0);
    EXPECT_LT(test_support::anonymousResidentKiB() - heapBefore, 8 * 1024) << "memory grew with the refused text";
    {
        std::lock_guard<std::mutex> lock(desktop.handler.mutex);
        EXPECT_TRUE(desktop.handler.errors.empty());
        EXPECT_EQ(std::count(desktop.handler.states.begin(), desktop.handler.states.end(),
                             uint32_t(PocketStageICEStateConnected)),
                  1);
    }
    // This time the peer ends it.
    closeAndRemove(desktop, peer, view, true);
}

// A peer that answers the offer with a description of sound alone, over a rendezvous connection of the test's own:
// the description is well formed, so it reaches the transport, which refuses an answer that drops a section of
// the offer; the channel reports no error and stays removable.
TEST_F(EndToEnd, RefusesAnAnswerWithoutVideo)
{
    if (test_support::runInPrivateNetwork())
        return;
    test_support::RendezvousServer server;
    Desktop desktop(server.url());
    rendezvous::Connection phone(rendezvous::ConnectionInfo{server.url(), kChannel, kPhone});
    std::vector<QString> toPhone;
    QObject::connect(&phone, &rendezvous::Connection::messageRecevied,
                     [&](QString const& text) { toPhone.push_back(text); });
    ASSERT_TRUE(phone.open());
    ASSERT_TRUE(desktop.connection.open());
    ASSERT_TRUE(spinUntil([&] {
        return phone.status() == rendezvous::Connection::Connected &&
               desktop.connection.status() == rendezvous::Connection::Connected;
    }));

    ASSERT_TRUE(phone.sendMessage(QString::fromUtf8(
        QJsonDocument(channel::ReadyCommand(kPhone, kVersion).toJSON()).toJson(QJsonDocument::Compact))));
    auto const offered = [&] {
        desktop.pump();
        for (QString const& text : toPhone) {
            std::unique_ptr<channel::BaseCommand> const command(
                channel::BaseCommand::parse(QJsonDocument::fromJson(text.toUtf8()).object()));
            if (command->type() == channel::Sdp && !command->invalid())
                return true;
        }
        return false;
    };
    ASSERT_TRUE(spinUntil(offered)) << "no offer came";
    QString const audioOnly = "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\na=group:BUNDLE audio0\r\n"
                              "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\nc=IN IP4 0.0.0.0\r\na=mid:audio0\r\n"
                              "a=ice-ufrag:abcd\r\na=ice-pwd:abcdefghijklmnopqrstuv\r\n"
                              "a=fingerprint:sha-256 "
                              "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99:AA:BB:CC:"
                              "DD:EE:FF\r\na=setup:active\r\na=rtcp-mux\r\na=rtpmap:111 OPUS/48000/2\r\na=sendrecv\r\n";
    ASSERT_TRUE(channel::isWellFormedDescription(audioOnly));
    ASSERT_TRUE(phone.sendMessage(QString::fromUtf8(
        QJsonDocument(channel::SDPCommand(audioOnly, "answer", kVersion).toJSON()).toJson(QJsonDocument::Compact))));
    ASSERT_TRUE(spinUntil([&] { return desktop.outcomes.size() >= 2; }));
    EXPECT_EQ(desktop.outcomes[0], Outcome::ChannelMade);
    EXPECT_EQ(desktop.outcomes[1], Outcome::DescriptionRefused);
    EXPECT_EQ(desktop.descriptionResults, std::vector<int>{int(PocketStageErrorRemoteDescription)});
    EXPECT_FALSE(desktop.iceConnected());
    EXPECT_TRUE(transport::removeChannel(&desktop.context));
    desktop.made = false;
}
