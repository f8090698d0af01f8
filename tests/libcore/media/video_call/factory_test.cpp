// The call factory over the real web API client, messaging socket and messaging core against their stand-ins and
// the real transport plug-in, on waits and a clock the test runs: invitations offered only from linked contacts,
// withdrawn after a minute, replaced by a second one, accepted, rejected and refused while a call runs; calls
// placed that end unanswered, declined or failed, with the record the caller writes, the layer that shows them and
// the return to idle; a call to a contact that left the list.

#include "libcore/video/source/info/video_call_info.h"
#include "libcore/video/source/video_call_source.h"
#include "tests/libcore/media/video_call/factory_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(core_application);

using namespace call_test;
using core::video::source::Source;
using core::video::source::VideoCall;
using core::video::source::info::VideoCallInfo;

namespace {

class VideoCallFactory : public FactoryFixture
{
};

} // namespace

// Only a linked contact rings. A pending, declined or banned one is refused by leaving the invitation's channel; a
// user who is no contact is ignored, nothing sent.
TEST_F(VideoCallFactory, RingsOnlyForLinkedContacts)
{
    struct Row
    {
        char const* from;
        bool rings;
        bool left;
    };
    Row const rows[] = {{"u7", true, false},  {"u8", false, true},  {"u9", false, true},
                        {"u10", false, true}, {"u11", false, true}, {"stranger", false, false}};
    ASSERT_TRUE(signInWithContacts());
    int round = 0;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.from);
        QString const channel = "invite-" + QString::number(++round);
        requested_.clear();
        std::string const logged =
            test_support::textLoggedBy([&] { ASSERT_TRUE(push({invitation(channel, row.from)})); });
        EXPECT_EQ(requested_.size(), row.rings ? 1u : 0u);
        std::vector<QString> const left = leftChannels();
        EXPECT_EQ(std::find(left.begin(), left.end(), channel) != left.end(), row.left);
        if (QString(row.from) == "stranger")
            EXPECT_NE(logged.find("No contact with user id: stranger"), std::string::npos);
    }
    EXPECT_TRUE(factory_->hasIncomingCall(7));
    EXPECT_FALSE(factory_->hasIncomingCall(8));
}

// An invitation nobody answers is withdrawn after 60 s, here only: the channel is not left.
TEST_F(VideoCallFactory, WithdrawsAnInvitationAfterAMinuteWithoutLeavingItsChannel)
{
    ASSERT_TRUE(signInWithContacts());
    ASSERT_TRUE(push({invitation("invite-a")}));
    ASSERT_EQ(requested_, std::vector<int>{7});
    EXPECT_EQ(time_.running(60000), 1);
    time_.advance(std::chrono::milliseconds(59999));
    EXPECT_TRUE(cancelled_.empty());
    time_.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(cancelled_, std::vector<int>{7});
    EXPECT_FALSE(factory_->hasIncomingCall(7));
    EXPECT_TRUE(leftChannels().empty());
    EXPECT_EQ(callOf(7)->state(), video_call::Idle);
}

// A second invitation of the contact replaces the first: one wait runs, the first channel's end withdraws nothing,
// the second's withdraws it.
TEST_F(VideoCallFactory, ASecondInvitationReplacesTheFirst)
{
    ASSERT_TRUE(signInWithContacts());
    ASSERT_TRUE(push({invitation("invite-a")}));
    time_.advance(std::chrono::seconds(40));
    ASSERT_TRUE(push({invitation("invite-b")}));
    EXPECT_EQ(requested_, (std::vector<int>{7, 7}));
    EXPECT_EQ(time_.running(60000), 1);
    ASSERT_TRUE(push({membershipEnded("invite-a")}));
    EXPECT_TRUE(cancelled_.empty());
    // The second invitation's own minute: not over 40 s after the first's would have been.
    time_.advance(std::chrono::seconds(30));
    EXPECT_TRUE(cancelled_.empty());
    ASSERT_TRUE(push({membershipEnded("invite-b")}));
    EXPECT_EQ(cancelled_, std::vector<int>{7});
    EXPECT_EQ(time_.running(60000), 0);
}

// Accepting joins the invitation's channel and says Ready there; the callee writes no record when the call ends.
// Rejecting leaves the channel. Both do nothing without a pending invitation.
TEST_F(VideoCallFactory, AcceptsAndRejectsInvitations)
{
    ASSERT_TRUE(signInWithContacts());
    factory_->acceptIncomingCall(7);
    factory_->rejectIncomingCall(7);
    EXPECT_TRUE(accepted_.empty());
    EXPECT_TRUE(leftChannels().empty());

    ASSERT_TRUE(push({invitation(kChannel)}));
    QSharedPointer<video_call::Handler> const handler = callOf(7);
    factory_->acceptIncomingCall(7);
    EXPECT_EQ(accepted_, std::vector<int>{7});
    EXPECT_FALSE(factory_->hasIncomingCall(7));
    EXPECT_EQ(time_.running(60000), 0);
    EXPECT_TRUE(handler->isIncoming());
    EXPECT_EQ(handler->state(), video_call::Connecting);
    ASSERT_TRUE(waitSent("channel_join"));
    EXPECT_EQ(sentFrames("channel_join").back()["data"].toObject()["channel"], kChannel);
    ASSERT_TRUE(waitCommand("Ready"));

    handler->stopCall();
    EXPECT_EQ(handler->state(), video_call::Disconnected);
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return !leftChannels().empty(); }));
    test_support::eventuallyRunningEvents([] { return false; }, 200);
    EXPECT_TRUE(callRecords().empty()) << "the callee wrote a call record";

    ASSERT_TRUE(push({invitation("invite-r")}));
    factory_->rejectIncomingCall(7);
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return leftChannels().back() == "invite-r"; }));
    EXPECT_FALSE(factory_->hasIncomingCall(7));
    EXPECT_EQ(accepted_, std::vector<int>{7});
}

// An invitation whose contact left the list before it was answered starts nothing: no join, its channel left.
TEST_F(VideoCallFactory, AnAnswerToAContactThatLeftStartsNothing)
{
    ASSERT_TRUE(signInWithContacts());
    ASSERT_TRUE(push({invitation("invite-gone")}));
    QSharedPointer<video_call::Handler> const handler = callOf(7);
    scriptContacts(false);
    ASSERT_TRUE(push({QJsonObject{{"command", "contact_list_changed"}}}));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return core_->getContact(7) == nullptr; }));
    factory_->acceptIncomingCall(7);
    EXPECT_TRUE(accepted_.empty());
    EXPECT_FALSE(factory_->hasIncomingCall(7));
    EXPECT_EQ(handler->state(), video_call::Idle);
    EXPECT_TRUE(
        test_support::eventuallyRunningEvents([&] { return leftChannels() == std::vector<QString>{"invite-gone"}; }));
    EXPECT_TRUE(sentFrames("channel_join").empty());
}

// While a call with the contact is being set up, its new invitation is refused by leaving that channel and never
// offered; the running call goes on.
TEST_F(VideoCallFactory, ARunningCallRefusesANewInvitation)
{
    ASSERT_TRUE(signInWithContacts());
    QSharedPointer<video_call::Handler> const handler = callOf(7);
    ASSERT_TRUE(handler->startNewCall());
    ASSERT_TRUE(waitSent("channel_join"));
    ASSERT_TRUE(handler->isRunning());
    std::string const logged = test_support::textLoggedBy([&] { ASSERT_TRUE(push({invitation("invite-busy")})); });
    EXPECT_TRUE(requested_.empty());
    EXPECT_EQ(leftChannels(), std::vector<QString>{"invite-busy"});
    EXPECT_NE(logged.find("Call to this user is already running, cancel."), std::string::npos);
    EXPECT_EQ(handler->state(), video_call::Connecting);
    handler->stopCall();
}

// A call placed that ends before it connects: the status, the failed() report, the automatic hang-up, the record
// the caller writes through end_video_call into the chat history, the layer's state and text, and 30 s later the
// line idle again, which the layer's viewer hears.
TEST_F(VideoCallFactory, EndsAPlacedCallWithItsOutcomeAndItsRecord)
{
    enum class End
    {
        NoReady,
        Declined,
        Failed,
    };
    struct Row
    {
        char const* what;
        End end;
        video_call::Status status;
        char const* record;
        char const* text;
    };
    Row const rows[] = {
        {"no Ready in 30 s", End::NoReady, video_call::NoAnswer, "no_reply", "Call - No Answer"},
        {"declined", End::Declined, video_call::Declined, "rejected", "Call Ended (00:00:00)"},
        {"failed", End::Failed, video_call::Failed, "no_reply", "Call Failed"},
    };
    ASSERT_TRUE(signInWithContacts());
    ASSERT_TRUE(push({presence(kPeer, true)}));
    QSharedPointer<video_call::Handler> const handler = callOf(7);
    std::vector<video_call::Status> failures;
    QObject::connect(handler.data(), &video_call::Handler::failed, handler.data(),
                     [&](video_call::Status status) { failures.push_back(status); });
    QSharedPointer<VideoCallInfo> const info(new VideoCallInfo(core_->getContact(7)));
    VideoCall layer(nullptr, info, 1);
    auto const viewer = std::make_shared<video_call::HandlerClient>(handler);
    std::vector<video_call::State> seen;
    QObject::connect(viewer.get(), &video_call::HandlerClient::connectionStateChanged, viewer.get(),
                     [&](video_call::State state) { seen.push_back(state); });
    EXPECT_EQ(layer.state(), Source::Failed);
    EXPECT_EQ(layer.userMessage(), "Please start a new call.");

    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        failures.clear();
        seen.clear();
        std::size_t const joins = sentFrames("channel_join").size();
        std::size_t const records = callRecords().size();
        ASSERT_TRUE(handler->startNewCall());
        ASSERT_TRUE(waitSent("channel_join", joins + 1));
        EXPECT_EQ(handler->state(), video_call::Connecting);
        EXPECT_EQ(layer.state(), Source::Loading);
        EXPECT_EQ(layer.userMessage(), "");
        EXPECT_EQ(layer.frameSize(), QSize(-1, -1));
        EXPECT_FALSE(handler->isIncoming());

        if (row.end == End::NoReady)
            time_.advance(std::chrono::milliseconds(video_call::Session::kReplyTimeoutMs));
        else
            ASSERT_TRUE(push({channelLeft(row.end == End::Declined ? "rejected" : "failed")}));
        EXPECT_EQ(failures, std::vector<video_call::Status>{row.status});
        EXPECT_EQ(handler->error(), row.status);
        EXPECT_EQ(viewer->status(), row.status);
        // The hang-up comes one turn of the event loop after the status.
        ASSERT_TRUE(
            test_support::eventuallyRunningEvents([&] { return handler->state() == video_call::Disconnected; }, 5000));
        EXPECT_EQ(viewer->connectionState(), video_call::Disconnected);
        EXPECT_EQ(layer.state(), Source::Failed);
        EXPECT_EQ(layer.userMessage(), row.text);
        EXPECT_FALSE(handler->currentVideoSample());
        EXPECT_EQ(handler->duration(), 0u);

        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return callRecords().size() == records + 1; }));
        QJsonObject const record = callRecords().back();
        EXPECT_EQ(record["channel"], "chat-7");
        EXPECT_EQ(record["duration"].toInt(-1), 0);
        EXPECT_EQ(record["status"], row.record);
        // Kept in the chat history once the service took it.
        core::im::MessageStorage* const storage = core_->getMessageStorage();
        ASSERT_TRUE(test_support::eventuallyRunningEvents(
            [&] { return storage->getLastMessagesForChannelFast("chat-7").size() == int(records + 1); }));
        EXPECT_TRUE(storage->getLastMessagesForChannelFast("chat-7").back()->extension(
                        core::im::IMessageExtension::CallInfo) != nullptr);

        // The outcome stays for 30 s, then the line is idle.
        time_.advance(std::chrono::milliseconds(video_call::Handler::kResetDelayMs - 1));
        EXPECT_EQ(handler->state(), video_call::Disconnected);
        time_.advance(std::chrono::milliseconds(1));
        EXPECT_EQ(handler->state(), video_call::Idle);
        EXPECT_EQ(handler->error(), video_call::NoError);
        EXPECT_EQ(viewer->status(), video_call::NoError);
        EXPECT_EQ(seen.back(), video_call::Idle);
        EXPECT_EQ(layer.userMessage(), "Please start a new call.");
    }
    EXPECT_EQ(callRecords().size(), 3u);
}

// A call line whose contact is no longer in the contact list starts nothing: no web API command, no state change.
TEST_F(VideoCallFactory, StartsNoCallToAContactThatLeftTheList)
{
    ASSERT_TRUE(signInWithContacts());
    auto const ghost = std::make_shared<core::im::Contact>(99, "Ghost");
    QSharedPointer<video_call::Handler> const handler = factory_->getCallForContact(ghost);
    ASSERT_TRUE(handler);
    EXPECT_EQ(factory_->getCallForContact(ghost), handler) << "one line per contact";
    std::vector<video_call::State> states;
    QObject::connect(handler.data(), &video_call::Handler::stateChanged, handler.data(),
                     [&](video_call::State state) { states.push_back(state); });
    EXPECT_FALSE(handler->startNewCall());
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(handler->state(), video_call::Idle);
    test_support::eventuallyRunningEvents([] { return false; }, 200);
    EXPECT_EQ(std::count(apiCommands().begin(), apiCommands().end(), "create_video_call"), 0);
    EXPECT_TRUE(sentFrames("channel_join").empty());
}

// Between calls the crop is the default one and a crop set then is ignored; muting before a call is kept for it.
TEST_F(VideoCallFactory, KeepsTheMuteButNotTheCropBetweenCalls)
{
    ASSERT_TRUE(signInWithContacts());
    QSharedPointer<video_call::Handler> const handler = callOf(7);
    std::vector<bool> mutes;
    QObject::connect(handler.data(), &video_call::Handler::onPlayoutMuteChange, handler.data(),
                     [&](bool muted) { mutes.push_back(muted); });
    QRectF const crop(0.25, 0.25, 0.5, 0.5);
    handler->setCroppedRect(crop);
    EXPECT_EQ(handler->croppedRect(), video_call::Hub::defaultCroppedRect());
    handler->setIsPlayoutMuted(true);
    handler->setIsPlayoutMuted(true);
    EXPECT_EQ(mutes, std::vector<bool>{true});
    ASSERT_TRUE(handler->startNewCall());
    EXPECT_TRUE(handler->isPlayoutMuted());
    handler->setCroppedRect(crop);
    EXPECT_EQ(handler->croppedRect(), crop);
    handler->stopCall();
    EXPECT_EQ(handler->croppedRect(), video_call::Hub::defaultCroppedRect());
}

// A call's length over the layer: hours, minutes and seconds, the hours counting on past a day.
TEST(VideoCallLayerText, WritesTheCallsLength)
{
    struct Row
    {
        unsigned seconds;
        char const* text;
    };
    for (Row const& row : {Row{0, "00:00:00"}, Row{75, "00:01:15"}, Row{3599, "00:59:59"}, Row{86399, "23:59:59"},
                           Row{86400, "24:00:00"}, Row{90061, "25:01:01"}, Row{360000, "100:00:00"}}) {
        SCOPED_TRACE(row.seconds);
        EXPECT_EQ(VideoCall::durationText(row.seconds), row.text);
    }
}
