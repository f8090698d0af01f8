// The video-call session over the real web API client, messaging socket and messaging core against their
// stand-ins, and the real transport plug-in: placing and answering a call, the Ready handshake and its version, the
// status codes of each way a call ends, what the call's peer did not say, and what stays out of the log.

#include "libcore/media/p2p/channel/commands.h"
#include "libcore/misc/identity.h"
#include "libcore/network/web/api/command_queue.h"
#include "tests/libcore/media/video_call/session_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(core_application);

using namespace call_test;

namespace {

class VideoCallSession : public SessionFixture
{
protected:
    // Calls the peer and waits until the session has joined the call's channel.
    void callAndJoin(video_call::Session& session)
    {
        std::size_t const joinsBefore = sentFrames("channel_join").size();
        ASSERT_TRUE(session.callUser(kPeer));
        ASSERT_TRUE(waitSent("channel_join", joinsBefore + 1));
        EXPECT_EQ(sentFrames("channel_join").back()["data"].toObject()["channel"], kChannel);
        EXPECT_EQ(session.channelId(), kChannel);
    }

    // Tears the call down and checks that the channel is left and the last two states are reported once.
    void hangUp(video_call::Session& session)
    {
        session.disconnect();
        session.disconnect();
        EXPECT_TRUE(waitSent("channel_leave"));
        std::vector<int> const states = recorder_.statesSoFar();
        ASSERT_GE(states.size(), 2u);
        EXPECT_EQ(std::vector<int>(states.end() - 2, states.end()), (std::vector<int>{3, 4}));
        EXPECT_EQ(session.state(), video_call::Disconnected);
    }
};

} // namespace

// The caller: the ICE servers, create_video_call for the contact, the channel, the peer's Ready answered at the lower
// version and the transport's offer in an Sdp of that version, H.264 first. Neither the TURN credential nor the
// descriptions reach the log.
TEST_F(VideoCallSession, CallsTheContactAndAnswersItsReadyAtTheLowerVersion)
{
    struct Row
    {
        QJsonValue peerVersion;
        int negotiated;
    };
    ASSERT_TRUE(signIn());
    for (Row const& row : {Row{9, 9}, Row{20, 15}, Row{QJsonValue(QJsonValue::Undefined), 0}}) {
        SCOPED_TRACE(row.negotiated);
        std::size_t const readiesBefore = sentCommands("Ready").size();
        std::size_t const sdpsBefore = sentCommands("Sdp").size();
        std::string const logged = test_support::textLoggedBy([&] {
            video_call::Session& session = makeSession();
            callAndJoin(session);
            if (HasFatalFailure())
                return;
            EXPECT_EQ(apiCommands().back(), "create_video_call");
            QJsonObject const created = api_.requests().back().json();
            EXPECT_EQ(created["command"].toObject()["data"].toObject()["user_to"], kPeer);
            EXPECT_EQ(recorder_.statesSoFar(), std::vector<int>{1});
            EXPECT_TRUE(timers_.running);
            EXPECT_EQ(timers_.period, 30000);

            ASSERT_TRUE(push({channelMessage(readyText(row.peerVersion))}));
            EXPECT_FALSE(timers_.running) << "the Ready wait goes on after the peer's Ready";
            ASSERT_TRUE(waitCommand("Ready", readiesBefore + 1));
            QJsonObject const ready = sentCommands("Ready").back()["data"].toObject();
            EXPECT_EQ(ready["version"].toInt(), row.negotiated);
            EXPECT_EQ(ready["device_id"].toString(), core::misc::userId());
            EXPECT_EQ(session.protocolVersion(), row.negotiated);

            ASSERT_TRUE(waitCommand("Sdp", sdpsBefore + 1, 20000)) << "the transport's offer was not sent";
            QJsonObject const inner =
                QJsonDocument::fromJson(sentCommands("Sdp").back()["data"].toObject()["sdp"].toString().toUtf8())
                    .object();
            EXPECT_EQ(inner["type"], "offer");
            EXPECT_EQ(inner["version"].toInt(), row.negotiated);
            QString const sdp = inner["sdp"].toString();
            int const videoLine = sdp.indexOf("m=video ");
            ASSERT_GE(videoLine, 0);
            EXPECT_TRUE(sdp.mid(videoLine, sdp.indexOf('\n', videoLine) - videoLine).contains(" 102 96"));
            EXPECT_TRUE(recorder_.codesSoFar().empty());

            hangUp(session);
            EXPECT_TRUE(recorder_.codesSoFar().empty());
            session_.reset();
        });
        if (HasFatalFailure())
            return;
        EXPECT_NE(logged.find("Got ICE Servers"), std::string::npos);
        EXPECT_NE(logged.find("turn:127.0.0.1:3478"), std::string::npos);
        EXPECT_EQ(logged.find(kTurnSecret.toStdString()), std::string::npos) << "the TURN credential was logged";
        EXPECT_EQ(logged.find("turn-user"), std::string::npos) << "the TURN user was logged";
        EXPECT_EQ(logged.find("a=ice-pwd"), std::string::npos) << "a session description was logged";
        EXPECT_EQ(logged.find("device_id"), std::string::npos) << "a signalling text was logged";
        recorder_.states.clear();
    }
}

// Without a TURN address only the STUN host goes to the transport, and the call goes on.
TEST_F(VideoCallSession, GoesOnWithoutATurnServer)
{
    stunHosts_ = QJsonArray{QJsonObject{{"type", "stun"}, {"host", "stun:127.0.0.1:3478"}}};
    script();
    ASSERT_TRUE(signIn());
    video_call::Session& session = makeSession();
    callAndJoin(session);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(apiCommands(), (std::vector<QString>{"get_stun_hosts", "create_video_call"}));
    EXPECT_TRUE(recorder_.codesSoFar().empty());
    hangUp(session);
}

// Each way a call ends gives its status code, reported once; the first of two causes wins.
TEST_F(VideoCallSession, EndsWithTheCodeOfWhatEndedIt)
{
    QJsonObject const refused{
        {"command", "channel_join"},
        {"result", QJsonObject{{"status", "error"},
                               {"data", QJsonObject{{"channel", kChannel}, {"message", "no such channel"}}}}}};
    QJsonObject const removed{{"command", "channel_leave"}, {"data", QJsonObject{{"channel", kChannel}}}};
    struct Row
    {
        char const* what;
        QJsonArray frames;
        bool expire;
        int code;
    };
    std::vector<Row> const rows{
        {"the peer hangs up", {channelLeft("hangup")}, false, 5},
        {"the peer declines", {channelLeft("rejected")}, false, 7},
        {"the peer failed", {channelLeft("failed")}, false, 1},
        {"the service ends this side's membership", {removed}, false, 8},
        {"the service refuses the channel", {refused}, false, 6},
        {"no Ready within the wait", {}, true, 6},
        {"another member leaves, then the peer hangs up",
         {channelLeft("rejected", "u9"), channelLeft("hangup")},
         false,
         5},
        {"refused, then the peer hangs up", {refused, channelLeft("hangup")}, false, 6},
        {"the peer declines, then the wait ends", {channelLeft("rejected")}, true, 7},
    };
    ASSERT_TRUE(signIn());
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        recorder_.states.clear();
        recorder_.codes.clear();
        std::size_t const leavesBefore = sentFrames("channel_leave").size();
        video_call::Session& session = makeSession();
        ASSERT_TRUE(session.callUser(kPeer));
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return timers_.running; }, 10000));
        ASSERT_TRUE(push(row.frames));
        if (row.expire)
            timers_.expire();
        EXPECT_EQ(recorder_.codesSoFar(), std::vector<int>{row.code});
        EXPECT_EQ(session.statusCode(), row.code);
        EXPECT_FALSE(session.isConnected());
        // The session does not hang up by itself.
        EXPECT_EQ(session.state(), video_call::Connecting);
        session.disconnect();
        EXPECT_EQ(recorder_.statesSoFar(), (std::vector<int>{1, 3, 4}));
        EXPECT_TRUE(waitSent("channel_leave", leavesBefore + 1));
        session_.reset();
    }
}

// What the web API answers, or a command it does not take, ends the call before any channel is joined.
TEST_F(VideoCallSession, EndsOnWebApiFailuresBeforeAnyChannel)
{
    struct Row
    {
        char const* command;
        QJsonObject answer;
        int code;
    };
    std::vector<Row> const rows{
        {"get_stun_hosts", QJsonObject{{"reset", true}}, 3},
        {"get_stun_hosts", QJsonObject{{"result", QJsonObject{{"status", "access_denied"}}}}, 4},
        {"get_stun_hosts", QJsonObject{{"result", QJsonObject{{"status", "invalid_command"}}}}, 2},
        {"create_video_call", QJsonObject{{"reset", true}}, 3},
        {"create_video_call", QJsonObject{{"result", QJsonObject{{"status", "access_denied"}}}}, 4},
        {"create_video_call", QJsonObject{{"result", QJsonObject{{"status", "error_token"}}}}, 2},
        // A success without a channel cannot be joined.
        {"create_video_call", QJsonObject{{"result", success()}}, 2},
    };
    ASSERT_TRUE(signIn());
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.command) + " " + compact(row.answer).toStdString());
        QJsonObject answer = row.answer;
        answer.insert("command", row.command);
        script({answer});
        recorder_.codes.clear();
        api_.clearRequests();
        video_call::Session& session = makeSession();
        ASSERT_TRUE(session.callUser(kPeer));
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !recorder_.codesSoFar().empty(); }, 10000));
        EXPECT_EQ(recorder_.codesSoFar(), std::vector<int>{row.code});
        EXPECT_TRUE(sentFrames("channel_join").empty());
        EXPECT_EQ(apiCommands().back(), row.command);
        session.disconnect();
        session_.reset();
    }
    EXPECT_TRUE(sentFrames("channel_leave").empty());
}

// Signed out, the web API client takes no command: the call fails at once with the network's code.
TEST_F(VideoCallSession, FailsAtOnceWhileSignedOut)
{
    video_call::Session& session = makeSession();
    EXPECT_FALSE(session.callUser(kPeer));
    EXPECT_EQ(recorder_.codesSoFar(), std::vector<int>{3});
    EXPECT_EQ(session.statusCode(), 3);
}

// The answering side joins the invitation's channel, waits for the Ready and says its own first; the caller's Ready
// is not answered with a second one.
TEST_F(VideoCallSession, AnswersAnInvitationWithItsReadyFirst)
{
    ASSERT_TRUE(signIn());
    video_call::Session& session = makeSession();
    EXPECT_TRUE(session.acceptIncomingCallFromUser(kPeer, kChannel));
    ASSERT_TRUE(waitCommand("Ready"));
    EXPECT_EQ(sentFrames("channel_join").size(), 1u);
    EXPECT_EQ(apiCommands(), std::vector<QString>{"get_stun_hosts"});
    EXPECT_EQ(sentCommands("Ready").back()["data"].toObject()["version"].toInt(), 15);
    EXPECT_TRUE(timers_.running);
    ASSERT_TRUE(push({channelMessage(readyText(12))}));
    EXPECT_FALSE(timers_.running);
    EXPECT_EQ(session.protocolVersion(), 12);
    // The answering side's transport waits for the offer: nothing more goes out.
    ASSERT_TRUE(push({}));
    EXPECT_EQ(sentCommands("Ready").size(), 1u);
    EXPECT_TRUE(sentCommands("Sdp").empty());
    EXPECT_TRUE(recorder_.codesSoFar().empty());
    hangUp(session);
}

// Only the call's peer is heard, once it said Ready, and only with commands that keep their rules: another
// member's Ready, texts that are no command object, an invalid Ready, a description and a candidate before the
// Ready and a second Ready all leave the call as it was.
TEST_F(VideoCallSession, HearsOnlyValidCommandsOfThePeerAfterItsReady)
{
    ASSERT_TRUE(signIn());
    video_call::Session& session = makeSession();
    callAndJoin(session);
    if (HasFatalFailure())
        return;
    QString const offer =
        commandText("Sdp", {{"sdp", compact({{"sdp", "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\n"},
                                             {"type", "answer"},
                                             {"version", 15}})}});
    QString const candidate =
        commandText("ICECandidate",
                    {{"mid", "0"}, {"sdp", "candidate:1 1 UDP 2015363327 10.0.0.9 40000 typ host"}, {"mLineIndex", 0}});
    ASSERT_TRUE(push({
        channelMessage(readyText(15), "u9"),
        channelMessage("not json"),
        channelMessage("[1, 2]"),
        channelMessage("\"Ready\""),
        channelMessage(readyText(15, QString())),
        channelMessage(commandText("Ready", {})),
        channelMessage(offer),
        channelMessage(candidate),
        // An Sdp whose description is not the JSON text of its own object, as the oldest peers sent it.
        channelMessage(commandText("Sdp", {{"sdp", "v=0\r\n"}, {"type", "answer"}, {"version", 1}})),
        channelMessage(commandText("Unheard", {})),
    }));
    EXPECT_TRUE(sentCommands("Ready").empty()) << "a Ready that was not the peer's was answered";
    EXPECT_TRUE(timers_.running);
    EXPECT_TRUE(recorder_.codesSoFar().empty());

    ASSERT_TRUE(push({channelMessage(readyText(15)), channelMessage(readyText(15)),
                      channelMessage(commandText("Sdp", {{"sdp", "{}"}}))}));
    ASSERT_TRUE(waitCommand("Ready"));
    ASSERT_TRUE(waitCommand("Sdp", 1, 20000));
    ASSERT_TRUE(push({}));
    EXPECT_EQ(sentCommands("Ready").size(), 1u) << "the second Ready was answered";
    EXPECT_EQ(sentCommands("Sdp").size(), 1u) << "a second transport channel made a second offer";
    EXPECT_TRUE(recorder_.codesSoFar().empty());
    hangUp(session);
}

// A session that never started reports the tear-down once and leaves no channel; one torn down while its call
// was being created does not join the channel when the answer comes.
TEST_F(VideoCallSession, TearsDownOnceInAnyState)
{
    {
        video_call::Session& session = makeSession();
        session.disconnect();
        session.disconnect();
        EXPECT_EQ(recorder_.statesSoFar(), (std::vector<int>{3, 4}));
        EXPECT_TRUE(recorder_.codesSoFar().empty());
        EXPECT_EQ(session.videoFrameSize(), QSize(-1, -1));
        session_.reset();
    }
    ASSERT_TRUE(signIn());
    recorder_.states.clear();
    script({QJsonObject{
        {"command", "create_video_call"}, {"delay", 0.3}, {"result", success(QJsonObject{{"channel", kChannel}})}}});
    video_call::Session& session = makeSession();
    ASSERT_TRUE(session.callUser(kPeer));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return apiCommands().size() == 2; }, 10000));
    session.disconnect();
    EXPECT_EQ(recorder_.statesSoFar(), (std::vector<int>{1, 3, 4}));
    // The answer has come once the client's queue is empty.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return client_->queue()->isEmpty(); }, 10000));
    ASSERT_TRUE(push({}));
    EXPECT_TRUE(sentFrames("channel_join").empty()) << "a torn-down call joined its channel";
    EXPECT_FALSE(timers_.running);
}

// A session deleted without its tear-down leaves its channel, so the messaging core holds no dangling member.
TEST_F(VideoCallSession, LeavesItsChannelWhenDeletedWithoutTearDown)
{
    ASSERT_TRUE(signIn());
    video_call::Session& session = makeSession();
    callAndJoin(session);
    if (HasFatalFailure())
        return;
    session_.reset();
    EXPECT_TRUE(waitSent("channel_leave"));
    // A message for the channel now reaches no one.
    EXPECT_TRUE(push({channelMessage(readyText(15)), channelLeft("hangup")}));
    EXPECT_TRUE(recorder_.codesSoFar().empty());
}

// A peer that floods candidates is heard up to the channel's budget; the rest are dropped, and the call goes on.
TEST_F(VideoCallSession, DropsCandidatesPastTheBudget)
{
    ASSERT_TRUE(signIn());
    std::string const logged = test_support::textLoggedBy([&] {
        video_call::Session& session = makeSession();
        callAndJoin(session);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(push({channelMessage(readyText(15))}));
        ASSERT_TRUE(waitCommand("Ready"));
        QJsonArray flood;
        for (int i = 0; i < core::media::p2p::channel::kMaxRemoteCandidates + 40; ++i)
            flood.append(channelMessage(commandText(
                "ICECandidate", {{"mid", "0"},
                                 {"sdp", QStringLiteral("candidate:%1 1 UDP 2015363327 10.0.%2.%3 40000 typ host")
                                             .arg(i)
                                             .arg(i / 250)
                                             .arg(i % 250 + 1)},
                                 {"mLineIndex", 0}})));
        ASSERT_TRUE(push(flood));
        EXPECT_TRUE(recorder_.codesSoFar().empty());
        hangUp(session);
        session_.reset();
    });
    std::size_t dropped = 0;
    for (std::size_t at = logged.find("past the channel's budget"); at != std::string::npos;
         at = logged.find("past the channel's budget", at + 1))
        ++dropped;
    EXPECT_EQ(dropped, 40u);
}
