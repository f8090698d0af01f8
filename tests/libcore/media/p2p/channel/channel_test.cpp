// The phone link's channel against real peers: the web API stand-in gives the ICE servers and the rendezvous
// channel, the rendezvous stand-in joins the desktop with the webrtcbin peer in Python playing the phone, and the
// real transport plug-in carries the phone's counted pictures and 1 kHz tone over a veth pair of a private network.
// Then what a phone that stops or lies, or a flood, comes to: each the owner's error code, and no crash.

#include "libcore/media/p2p/channel/channel.h"
#include "libcore/media/p2p/channel/commands.h"
#include "libcore/media/p2p/channel/transport.h"
#include "tests/libcore/media/p2p/channel/channel_link.h"
#include "tests/support/background_process.h"
#include "tests/support/log_capture.h"
#include "tests/support/netns.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

VZ_USE_TEST_MAIN(core_application);

namespace p2p_channel_test {
namespace {

using core::media::p2p::Channel;
namespace transport = core::media::p2p::channel::transport;
using p2p_media_test::Peer;

// The audio thread's part: asks the channel for 20 ms of sound every 20 ms while it runs.
class SoundPull
{
public:
    explicit SoundPull(Channel& channel)
        : thread_([this, &channel] {
              auto next = std::chrono::steady_clock::now();
              while (running_) {
                  channel.signalNeedSamplesCount(p2p_media_test::AudioBlock);
                  next += std::chrono::milliseconds(20);
                  std::this_thread::sleep_until(next);
              }
          })
    {}
    ~SoundPull() { stop(); }
    SoundPull(SoundPull const&) = delete;
    SoundPull& operator=(SoundPull const&) = delete;
    void stop()
    {
        running_ = false;
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::atomic<bool> running_{true};
    std::thread thread_;
};

// coturn on the desktop's end of the veth pair, as the STUN and TURN server the web API stand-in names, with the
// stand-in's TURN user.
class TurnServer
{
public:
    TurnServer()
    {
        std::string const folder = std::getenv("VZ_TEST_HOME");
        process_.start({"turnserver", "-n", "--listening-ip=10.203.0.2", "--listening-port=3478",
                        "--relay-ip=10.203.0.2", "--relay-threads=1", "--lt-cred-mech",
                        "--user=" + kTurnUser.toStdString() + ":" + kTurnPassword.toStdString(), "--realm=vezmora.test",
                        "--no-tls", "--no-dtls", "--no-cli", "--simple-log", "-v", "--log-file=" + logPath_, "-b",
                        folder + "/turndb", "--pidfile=" + folder + "/turnserver.pid"},
                       folder + "/turnserver.output", SIGTERM);
    }
    bool ready()
    {
        return test_support::eventually(
            [&] { return log().find("Relay ports initialization done") != std::string::npos; }, 10000);
    }
    // Its own log; the last lines reach the file once it has stopped.
    std::string log() const { return test_support::readTextFile(logPath_); }
    void stop() { process_.stop(); }

private:
    std::string const logPath_ = std::string(std::getenv("VZ_TEST_HOME")) + "/turnserver.log";
    test_support::BackgroundProcess process_;
};

class ChannelTest : public ::testing::Test
{
protected:
    void TearDown() override { transport::deinitialize(); }
};

TEST_F(ChannelTest, ConnectsToThePhoneAndCarriesItsPicturesAndSound)
{
    if (test_support::runInPrivateNetwork({false, 55000}))
        return;
    ASSERT_TRUE(p2p_media_test::makeVethPair());
    TurnServer turn;
    ASSERT_TRUE(turn.ready()) << test_support::lastPart(turn.log());
    std::string const log = test_support::textLoggedBy([&] {
        Services services;
        ASSERT_TRUE(services.signIn());
        auto phone = startPhone(services);
        ASSERT_TRUE(phone);
        PhoneView view;
        Owner owner;
        Channel channel(&services.host, &owner, kDesktop, kPhone, 15, true, nullptr);
        channel.connect();
        EXPECT_EQ(owner.statesNow(), std::vector<IClient::State>{IClient::Connecting});
        ASSERT_TRUE(phoneShows(view, *phone, [&] { return channel.isConnected() && view.iceConnected; }))
            << "errors " << owner.errorsNow().size() << ", phone joined " << view.joined;
        EXPECT_EQ(owner.statesNow(), (std::vector<IClient::State>{IClient::Connecting, IClient::Connected}));
        EXPECT_TRUE(owner.errorsNow().empty());

        // The web API was asked for the ICE servers and then for a channel to the phone, with the account's token.
        ASSERT_GE(services.commands().size(), 3u);
        EXPECT_EQ(services.commands()[1], "get_stun_hosts");
        EXPECT_EQ(services.commands()[2], "create_channel");
        QJsonObject const create = services.api.requests()[2].json();
        EXPECT_EQ(create["access_token"], "TOKEN-P2P");
        EXPECT_EQ(create["command"].toObject()["data"].toObject()["device_id"], kPhone);

        // What the phone got: the desktop's Ready with the server role, no limit on its picture rate, the offer.
        std::vector<QJsonObject> const readies = view.all("Ready");
        ASSERT_EQ(readies.size(), 1u);
        EXPECT_EQ(readies[0]["data"].toObject()["version"], 15);
        EXPECT_EQ(readies[0]["data"].toObject()["remote_control_support"].toArray(), QJsonArray{"server"});
        std::vector<QJsonObject> const constraints = view.all("MediaConstraints");
        ASSERT_EQ(constraints.size(), 1u);
        EXPECT_EQ(constraints[0]["data"].toObject()["optional"].toObject()["fps_limit"], 0);
        ASSERT_EQ(view.all("Sdp").size(), 1u);
        EXPECT_EQ(view.all("Sdp")[0]["data"].toObject()["type"], "offer");
        EXPECT_EQ(view.all("Sdp")[0]["data"].toObject()["version"], 15);
        EXPECT_FALSE(view.all("ICECandidate").empty());

        // The phone's pictures, counting up, and its tone, pulled as the audio thread pulls it.
        SoundPull pull(channel);
        ASSERT_TRUE(test_support::eventually(
            [&] {
                std::lock_guard<std::mutex> lock(owner.mutex);
                return p2p_media_test::countsUp(owner.counters, 10) &&
                       owner.sound.size() >= std::size_t(p2p_media_test::Rate) * 3;
            },
            kPatienceMs));
        {
            std::lock_guard<std::mutex> lock(owner.mutex);
            EXPECT_EQ(owner.size, QSize(1280, 720));
            EXPECT_EQ(owner.audioChannels, 2u);
            EXPECT_EQ(owner.rate, unsigned(p2p_media_test::Rate));
            std::vector<int16_t> const steady(owner.sound.end() - p2p_media_test::Rate, owner.sound.end());
            EXPECT_NEAR(p2p_media_test::frequencyOf(steady), 1000.0, 10.0);
        }

        // Preview: the phone is asked for 5 pictures a second, and the owner gets none closer than 200 ms.
        channel.setPreviewMode(true);
        std::size_t previewFrom = 0;
        {
            std::lock_guard<std::mutex> lock(owner.mutex);
            previewFrom = owner.frameMs.size();
        }
        ASSERT_TRUE(test_support::eventuallyRunningEvents(
            [&] {
                view.read(*phone);
                std::lock_guard<std::mutex> lock(owner.mutex);
                return view.all("MediaConstraints").size() == 2 && owner.frameMs.size() >= previewFrom + 6;
            },
            kPatienceMs));
        EXPECT_EQ(view.all("MediaConstraints")[1]["data"].toObject()["optional"].toObject()["fps_limit"], 5);
        {
            std::lock_guard<std::mutex> lock(owner.mutex);
            for (std::size_t i = previewFrom + 1; i < owner.frameMs.size(); ++i)
                EXPECT_GE(owner.frameMs[i] - owner.frameMs[i - 1], 200) << i;
        }
        channel.setPreviewMode(true);
        channel.setPreviewMode(false);
        ASSERT_TRUE(phoneShows(view, *phone, [&] { return view.all("MediaConstraints").size() == 3; }))
            << "a repeated preview mode is sent once";
        EXPECT_EQ(view.all("MediaConstraints")[2]["data"].toObject()["optional"].toObject()["fps_limit"], 0);

        // Torn down while pictures and sound still come: both states, nothing afterwards, the phone told.
        channel.disconnect();
        EXPECT_EQ(owner.statesNow(), (std::vector<IClient::State>{IClient::Connecting, IClient::Connected,
                                                                  IClient::Disconnecting, IClient::Disconnected}));
        EXPECT_FALSE(channel.isConnected());
        channel.disconnect();
        EXPECT_EQ(owner.statesNow().size(), 4u) << "a second disconnect() does nothing";
        ASSERT_TRUE(phoneShows(view, *phone, [&] { return !view.disconnectStatus.isEmpty(); }));
        EXPECT_EQ(view.disconnectStatus, "user_closed");
        pull.stop();
        std::lock_guard<std::mutex> lock(owner.mutex);
        EXPECT_EQ(owner.late, 0);
        EXPECT_TRUE(owner.errors.empty());
    });

    EXPECT_NE(log.find("ICE Connected!"), std::string::npos);
    // The transport was given the TURN server with its credentials: it was allocated a relay there.
    turn.stop();
    EXPECT_NE(turn.log().find("user <turn-user-5d1a>: incoming packet ALLOCATE processed, success"), std::string::npos)
        << test_support::lastPart(turn.log());
    // Neither the TURN credentials nor any description or candidate line reached the log.
    for (char const* secret :
         {"TURN-SECRET-9c4e", "turn-user-5d1a", "a=ice-pwd", "a=fingerprint", "candidate:", "m=video", "\"sdp\""})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    EXPECT_NE(log.find("10.203.0.2:3478"), std::string::npos) << "the ICE servers' hosts are logged";
}

// The web API's refusals, each the owner's code for it, with nothing opened at the rendezvous service.
TEST_F(ChannelTest, WebApiRefusalsEndTheSetUpWithTheirCodes)
{
    struct Case
    {
        char const* what;
        QString command;
        QJsonObject answer;
        IClient::ErrorCode code;
    };
    Case const cases[] = {
        {"ICE servers denied", "get_stun_hosts", {{"status", "access_denied"}}, IClient::AccessDenied},
        {"a channel to a device of another account",
         "create_channel",
         {{"status", "access_denied"}},
         IClient::AccessDenied},
        {"a cyclic connection", "create_channel", {{"status", "cyclic_connection"}}, IClient::CyclicConnection},
        {"an expired channel", "create_channel", {{"status", "channel_expired"}}, IClient::ChannelExpired},
        {"an invalid command", "create_channel", {{"status", "invalid_command"}}, IClient::InvalidFormat},
    };
    Services services;
    ASSERT_TRUE(services.signIn());
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        QJsonArray rules{QJsonObject{{"command", c.command}, {"result", c.answer}}};
        rules.append(QJsonObject{{"command", "get_stun_hosts"},
                                 {"result", QJsonObject{{"status", "success"}, {"data", QJsonObject{}}}}});
        services.api.setScript(rules);
        Owner owner;
        Channel channel(&services.host, &owner, kDesktop, kPhone, 15, false, nullptr);
        channel.connect();
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !owner.errorsNow().empty(); }, kPatienceMs));
        EXPECT_EQ(owner.errorsNow(), std::vector<IClient::ErrorCode>{c.code});
        EXPECT_EQ(owner.statesNow(), std::vector<IClient::State>{IClient::Connecting});
        channel.disconnect();
        EXPECT_EQ(owner.statesNow().back(), IClient::Disconnected);
    }
    EXPECT_TRUE(services.rendezvous.events().empty());

    // Signed out: no ICE servers are asked for.
    Services signedOut;
    signedOut.api.clearRequests();
    Owner owner;
    Channel channel(&signedOut.host, &owner, kDesktop, kPhone, 15, false, nullptr);
    channel.connect();
    EXPECT_EQ(owner.errorsNow(), std::vector<IClient::ErrorCode>{IClient::AccessDenied});
    channel.disconnect();
    EXPECT_TRUE(signedOut.api.requests().empty());
}

// One row of what a phone does once both ends joined, and what the owner is told for it.
struct PhoneCase
{
    char const* what;
    // The Ready the phone sends by itself (see startPhone).
    std::string ready;
    // What the phone does then: relays texts and/or is killed.
    std::function<QStringList()> texts;
    enum Then
    {
        Mark,         // the rendezvous service ends the desktop's connection after the texts (relayAndMark)
        KillAtJoin,   // the phone is killed as soon as both joined
        KillAtOffer,  // the phone is killed once the offer reached it, while ICE runs
        WaitForError, // the texts end the connection themselves
    } then;
    std::vector<IClient::ErrorCode> errors; // before the mark's ClosedByRemote
    int readiesToPhone;                     // -1: not checked
    int offersToPhone;                      // -1: not checked; 1: waited for before a mark
    // The owner disconnects the channel from inside its setErrorCode.
    bool disconnectOnError = false;
};

void runPhoneCase(PhoneCase const& c)
{
    SCOPED_TRACE(c.what);
    Services services;
    ASSERT_TRUE(services.signIn());
    auto phone = startPhone(services, c.ready);
    ASSERT_TRUE(phone);
    PhoneView view;
    Owner owner;
    Channel channel(&services.host, &owner, kDesktop, kPhone, 15, false, nullptr);
    if (c.disconnectOnError)
        owner.onError = [&] { channel.disconnect(); };
    channel.connect();
    ASSERT_TRUE(phoneShows(view, *phone, [&] { return view.joined; }));
    QStringList const texts = c.texts ? c.texts() : QStringList();
    std::vector<IClient::ErrorCode> expected = c.errors;
    switch (c.then) {
    case PhoneCase::Mark:
        // The offer goes out once the transport has its description: before the mark closes the connection.
        if (c.offersToPhone == 1)
            ASSERT_TRUE(phoneShows(view, *phone, [&] { return !view.all("Sdp").empty(); }));
        ASSERT_TRUE(relayAndMark(*phone, services.rendezvous, owner, texts, [&] {
            return c.readiesToPhone <= 0 ||
                   phoneShows(view, *phone, [&] { return int(view.all("Ready").size()) >= c.readiesToPhone; });
        }));
        expected.push_back(IClient::ClosedByRemote);
        break;
    case PhoneCase::KillAtJoin:
        phone.reset();
        break;
    case PhoneCase::KillAtOffer:
        ASSERT_TRUE(phoneShows(view, *phone, [&] { return !view.all("Sdp").empty(); }));
        phone.reset();
        break;
    case PhoneCase::WaitForError:
        phone->send({{"relay", QJsonArray::fromStringList(texts)}});
        break;
    }
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return owner.errorsNow().size() >= expected.size(); },
                                                      kPatienceMs));
    std::vector<IClient::ErrorCode> errors = owner.errorsNow();
    if (c.then == PhoneCase::KillAtOffer) {
        // The transport may fail on its own as well, later.
        errors.resize(1);
    }
    EXPECT_EQ(errors, expected);
    if (phone) {
        view.read(*phone);
        if (c.readiesToPhone >= 0)
            EXPECT_EQ(int(view.all("Ready").size()), c.readiesToPhone);
        if (c.offersToPhone >= 0)
            EXPECT_EQ(int(view.all("Sdp").size()), c.offersToPhone);
    }
    EXPECT_FALSE(channel.isConnected());
    channel.disconnect();
    EXPECT_EQ(owner.statesNow().back(), IClient::Disconnected);
    std::lock_guard<std::mutex> lock(owner.mutex);
    EXPECT_EQ(owner.late, 0);
}

QString sdpText(QString const& inner)
{
    return commandText("Sdp", {{"sdp", inner}});
}

QString candidateText(int i)
{
    return commandText(
        "ICECandidate",
        {{"mid", "0"},
         {"sdp", QStringLiteral("candidate:%1 1 udp 2113937151 10.203.0.9 %2 typ host").arg(100 + i).arg(20000 + i)},
         {"mLineIndex", 0}});
}

QStringList copies(QString const& text, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << text;
    return list;
}

// A phone that stops or lies in its Ready or its description.
TEST_F(ChannelTest, APhoneThatStopsOrLiesGetsItsCode)
{
    if (test_support::runInPrivateNetwork({false, 58000}))
        return;
    ASSERT_TRUE(p2p_media_test::makeVethPair());
    std::string const none = "none";
    PhoneCase const cases[] = {
        {"killed before its Ready", none, {}, PhoneCase::KillAtJoin, {IClient::RemoteLost}, 0, 0},
        {"killed before its Ready, the owner disconnecting at once",
         none,
         {},
         PhoneCase::KillAtJoin,
         {IClient::RemoteLost},
         0,
         0,
         true},
        {"killed while ICE runs", {}, {}, PhoneCase::KillAtOffer, {IClient::RemoteLost}, -1, -1},
        {"killed while ICE runs, the owner disconnecting at once",
         {},
         {},
         PhoneCase::KillAtOffer,
         {IClient::RemoteLost},
         -1,
         -1,
         true},
        // Anyone who joins the rendezvous channel could otherwise stand in for the phone.
        {"a Ready of another device",
         readyData("6f1c2d3e-0000-4c6d-8e9f-0a1b2c3d4e5f", 15, {"client"}),
         [] {
             return QStringList{commandText("Ready", {{"device_id", kPhone}, {"version", 15}}),
                                sdpText(compact({{"sdp", "v=0\r\n"}, {"type", "answer"}, {"version", 15}}))};
         },
         PhoneCase::Mark,
         {IClient::AccessDenied},
         0,
         0},
        {"a Ready with the device id in other case", readyData(kPhone.toUpper(), 15), {}, PhoneCase::Mark, {}, 1, 1},
        // Below version 11 this side sends no Ready of its own; the offer still goes out.
        {"a phone of version 10", readyData(kPhone, 10), {}, PhoneCase::Mark, {}, 0, 1},
        {"a Ready twice",
         {},
         [] {
             return QStringList{commandText("Ready", {{"device_id", kPhone}, {"version", 15}})};
         },
         PhoneCase::Mark,
         {},
         1,
         1},
        {"an empty Ready",
         none,
         [] {
             return QStringList{commandText("Ready", {}), commandText("Ready", {{"version", 15}})};
         },
         PhoneCase::Mark,
         {},
         0,
         0},
        {"an Sdp of version 1",
         {},
         [] {
             return QStringList{sdpText(compact({{"sdp", "v=0\r\n"}, {"type", "answer"}, {"version", 1}}))};
         },
         PhoneCase::Mark,
         {IClient::InvalidFormat},
         1,
         1},
        {"an Sdp that is not JSON", {}, [] { return QStringList{sdpText("not json {")}; }, PhoneCase::Mark, {}, 1, 1},
        {"texts that are no JSON object",
         {},
         [] {
             return QStringList{"[1, 2]", "not json", "{\"type\": 5}"};
         },
         PhoneCase::Mark,
         {},
         1,
         1},
        // No transport channel yet to take it.
        {"an answer before the Ready",
         none,
         [] {
             return QStringList{sdpText(compact({{"sdp", "v=0\r\n"}, {"type", "answer"}, {"version", 15}}))};
         },
         PhoneCase::Mark,
         {},
         0,
         0},
        {"candidates before the Ready",
         none,
         [] {
             return QStringList{candidateText(1), candidateText(2),
                                commandText("Ready", {{"device_id", kPhone}, {"version", 15}})};
         },
         PhoneCase::Mark,
         {},
         1,
         -1},
    };
    for (PhoneCase const& c : cases) {
        runPhoneCase(c);
        transport::deinitialize();
        if (HasFatalFailure())
            return;
    }
}

// Floods: a text of 1 MiB ends the rendezvous connection; 1,000 candidates are taken up to the channel's budget
// and the rest dropped, the channel still connecting.
TEST_F(ChannelTest, FloodsAreBoundedAndTheChannelGoesOn)
{
    if (test_support::runInPrivateNetwork({false, 55000}))
        return;
    ASSERT_TRUE(p2p_media_test::makeVethPair());
    PhoneCase const cases[] = {
        {"a text of 1 MiB",
         {},
         [] { return QStringList{QString(1 << 20, QLatin1Char('x'))}; },
         PhoneCase::WaitForError,
         {IClient::SocketFailed},
         -1,
         -1},
        {"a Ready whose device id is 512 KiB",
         "none",
         [] {
             return QStringList{
                 commandText("Ready", {{"device_id", QString(1 << 19, QLatin1Char('p'))}, {"version", 15}})};
         },
         PhoneCase::Mark,
         {},
         0,
         0},
        {"an answer of 900 KB",
         {},
         [] {
             QString const huge = "v=0\r\na=x-padding:" + QString(900 * 1000, QLatin1Char('x')) + "\r\n";
             return QStringList{sdpText(compact({{"sdp", huge}, {"type", "answer"}, {"version", 15}}))};
         },
         PhoneCase::Mark,
         {},
         1,
         1},
        {"1,000 candidates",
         {},
         [] {
             QStringList many;
             for (int i = 0; i < 1000; ++i)
                 many << candidateText(i);
             return many;
         },
         PhoneCase::Mark,
         {},
         1,
         1},
        {"1,000 Readies",
         {},
         [] {
             return copies(commandText("Ready", {{"device_id", kPhone}, {"version", 15}}), 1000);
         },
         PhoneCase::Mark,
         {},
         1,
         1},
    };
    for (PhoneCase const& c : cases) {
        runPhoneCase(c);
        transport::deinitialize();
        if (HasFatalFailure())
            return;
    }
}

} // namespace
} // namespace p2p_channel_test
