// The calls facade on a signed-in engine root against the web API and messaging stand-ins, B never answering: no
// view or call for a contact the list does not hold; a placed call's states told in order, hung up through the view
// (the service sees the channel left and the call recorded) or by the call button, and placed again; B's refusal
// told as the outcome; the mute shared by every view of the line; the invitations relayed, withdrawn, refused and
// answered; the program's own picture fed with composed frames while it lives.

#include "tests/core/facade/calls_fixture.h"

#include "core/core/core.h"
#include "libcore/media/image_sample.h"
#include "libcore/video/interfaces/i_core.h"
#include "tests/support/test_main.h"

#include <QJsonArray>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace calls_facade_test {

using core::facade::Calls;
using im_test::kB;

namespace {

QJsonObject invitation(QString const& channel)
{
    return {{"command", "video_call_invitation"},
            {"data", QJsonObject{{"channel", channel}, {"from", QJsonObject{{"user_id", im_test::kBUserId}}}}}};
}

// B leaves the placed call's channel with that reason.
QJsonObject bLeftTheCall(QString const& reason)
{
    return {{"command", "channel_left"},
            {"data", QJsonObject{{"channel", "call-b-1"}, {"user_id", im_test::kBUserId}, {"reason", reason}}}};
}

} // namespace

class CallsFacade : public ::testing::Test, protected CallsFixture
{
};

TEST_F(CallsFacade, NothingForAContactTheListDoesNotHold)
{
    ASSERT_TRUE(signIn());
    for (int const id : {0, -1, 99}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(calls().attach(id), nullptr);
        EXPECT_FALSE(calls().isRunning(id));
        EXPECT_FALSE(calls().toggleCall(id));
        // Nothing rings for it: both answers leave everything as it is.
        calls().acceptIncomingCall(id);
        calls().rejectIncomingCall(id);
    }
    EXPECT_TRUE(sentOf("create_video_call").empty());

    // B's line without a call.
    std::unique_ptr<CallView> const view = calls().attach(kB);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->contactId(), kB);
    EXPECT_EQ(view->state(), CallView::NoCall);
    EXPECT_EQ(view->status(), CallView::NoError);
    EXPECT_FALSE(view->isRunning());
    EXPECT_FALSE(view->currentFrame());
    EXPECT_FALSE(view->currentImage());
}

TEST_F(CallsFacade, APlacedCallIsToldInOrderAndEndsForTheService)
{
    ASSERT_TRUE(signIn());
    std::unique_ptr<CallView> const view = calls().attach(kB);
    ASSERT_NE(view, nullptr);
    StateLog log(*view);

    ASSERT_TRUE(calls().toggleCall(kB));
    ASSERT_TRUE(log.waitFor({CallView::Connecting, CallView::NoError}));
    EXPECT_EQ(view->state(), CallView::Connecting);
    EXPECT_TRUE(view->isRunning());
    EXPECT_TRUE(calls().isRunning(kB));
    ASSERT_TRUE(waitForSent("create_video_call", 1));
    EXPECT_EQ(sentOf("create_video_call").back().value("user_to").toString(), im_test::kBUserId);
    // The service's answer named the call's channel, which the desktop joins to wait for B there.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !sentFrames("channel_join").empty(); }, 10000));

    // Hung up through the view: the desktop leaves the call's channel and records the call; the hang-up in
    // progress and done are one end to a viewer.
    view->stopCall();
    ASSERT_TRUE(log.waitFor({CallView::Ended, CallView::NoError}));
    EXPECT_EQ(log.reports, (std::vector<StateReport>{{CallView::Connecting, CallView::NoError},
                                                     {CallView::Ended, CallView::NoError}}));
    EXPECT_FALSE(view->isRunning());
    EXPECT_FALSE(calls().isRunning(kB));
    EXPECT_TRUE(waitForLeft("call-b-1"));
    EXPECT_TRUE(waitForSent("end_video_call", 1));

    // The call button places a new call on the ended line, which goes through no call first, and ends it.
    log.reports.clear();
    ASSERT_TRUE(calls().toggleCall(kB));
    ASSERT_TRUE(log.waitFor({CallView::Connecting, CallView::NoError}));
    EXPECT_EQ(log.reports, (std::vector<StateReport>{{CallView::NoCall, CallView::NoError},
                                                     {CallView::Connecting, CallView::NoError}}));
    ASSERT_TRUE(waitForSent("create_video_call", 2));
    EXPECT_TRUE(calls().toggleCall(kB));
    ASSERT_TRUE(log.waitFor({CallView::Ended, CallView::NoError}));
    EXPECT_FALSE(calls().isRunning(kB));
}

// A receiver may act on the line from inside the report: the view tells it outside the engine's locks.
TEST_F(CallsFacade, AReceiverMayHangUpAndCallAgainFromTheReport)
{
    ASSERT_TRUE(signIn());
    std::unique_ptr<CallView> const view = calls().attach(kB);
    ASSERT_NE(view, nullptr);
    StateLog log(*view);
    int redials = 0;
    QObject::connect(view.get(), &CallView::stateChanged, view.get(), [&](int state, int) {
        if (state == CallView::Connecting)
            view->stopCall();
        else if (state == CallView::Ended && redials++ == 0)
            EXPECT_TRUE(view->startCall());
    });
    ASSERT_TRUE(view->startCall());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return redials == 2; }, 10000));
    EXPECT_EQ(log.reports.back(), (StateReport{CallView::Ended, CallView::NoError}));
    EXPECT_FALSE(view->isRunning());
}

TEST_F(CallsFacade, BsRefusalIsToldAsTheOutcome)
{
    struct Row
    {
        char const* reason;
        int status;
    };
    Row const rows[] = {{"rejected", CallView::Declined}, {"failed", CallView::Failed}};
    ASSERT_TRUE(signIn());
    std::unique_ptr<CallView> const view = calls().attach(kB);
    ASSERT_NE(view, nullptr);
    StateLog log(*view);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.reason);
        log.reports.clear();
        size_t const joins = sentFrames("channel_join").size();
        ASSERT_TRUE(view->startCall());
        ASSERT_TRUE(test_support::eventuallyRunningEvents(
            [&] { return sentFrames("channel_join").size() == joins + 1; }, 10000));
        ASSERT_TRUE(pushFrames(QJsonArray{bLeftTheCall(row.reason)}));
        ASSERT_TRUE(log.waitFor({CallView::Ended, row.status}));
        EXPECT_EQ(view->status(), row.status);
        // No end is told without its outcome.
        for (StateReport const& report : log.reports)
            EXPECT_FALSE(report.first == CallView::Ended && report.second != row.status);
    }
}

TEST_F(CallsFacade, TheMuteIsTheLinesAndOutlivesTheCall)
{
    ASSERT_TRUE(signIn());
    std::unique_ptr<CallView> const view = calls().attach(kB);
    std::unique_ptr<CallView> const other = calls().attach(kB);
    ASSERT_TRUE(view && other);
    std::vector<bool> told;
    std::vector<bool> toldOther;
    QObject::connect(view.get(), &CallView::mutedChanged, view.get(), [&](bool muted) { told.push_back(muted); });
    QObject::connect(other.get(), &CallView::mutedChanged, other.get(),
                     [&](bool muted) { toldOther.push_back(muted); });
    EXPECT_FALSE(view->isMuted());

    ASSERT_TRUE(view->startCall());
    view->setMuted(true);
    // Setting it again changes nothing and tells nothing.
    view->setMuted(true);
    EXPECT_TRUE(view->isMuted());
    EXPECT_TRUE(other->isMuted());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !told.empty() && !toldOther.empty(); }));
    view->stopCall();

    // The next call keeps it.
    ASSERT_TRUE(other->startCall());
    EXPECT_TRUE(view->isMuted());
    other->setMuted(false);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return told.size() == 2 && toldOther.size() == 2; }));
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    EXPECT_EQ(toldOther, (std::vector<bool>{true, false}));
    EXPECT_FALSE(view->isMuted());
    other->stopCall();
}

TEST_F(CallsFacade, InvitationsAreRelayedWithdrawnRefusedAndAnswered)
{
    ASSERT_TRUE(signIn());
    std::vector<int> requested;
    std::vector<int> cancelled;
    std::vector<int> accepted;
    auto const idOf = [](std::shared_ptr<core::im::Contact> const& contact) { return contact ? contact->id() : -1; };
    QObject::connect(&calls(), &Calls::incomingCallRequested, &calls(),
                     [&](std::shared_ptr<core::im::Contact> const& contact) { requested.push_back(idOf(contact)); });
    QObject::connect(&calls(), &Calls::incomingCallCancelled, &calls(),
                     [&](std::shared_ptr<core::im::Contact> const& contact) { cancelled.push_back(idOf(contact)); });
    QObject::connect(&calls(), &Calls::incomingCallAccepted, &calls(),
                     [&](std::shared_ptr<core::im::Contact> const& contact) { accepted.push_back(idOf(contact)); });

    // B rings and withdraws it.
    ASSERT_TRUE(pushFrames(QJsonArray{invitation("invite-1")}));
    EXPECT_EQ(requested, std::vector<int>{kB});
    ASSERT_TRUE(pushFrames(
        QJsonArray{QJsonObject{{"command", "channel_leave"}, {"data", QJsonObject{{"channel", "invite-1"}}}}}));
    EXPECT_EQ(cancelled, std::vector<int>{kB});
    // Nothing rings any more: answering does nothing.
    calls().acceptIncomingCall(kB);
    EXPECT_FALSE(calls().isRunning(kB));
    EXPECT_TRUE(accepted.empty());

    // Refused: the desktop leaves the invitation's channel.
    ASSERT_TRUE(pushFrames(QJsonArray{invitation("invite-2")}));
    calls().rejectIncomingCall(kB);
    EXPECT_TRUE(waitForLeft("invite-2"));
    EXPECT_FALSE(calls().isRunning(kB));

    // Answered: the line calls on the invitation's channel.
    std::unique_ptr<CallView> const view = calls().attach(kB);
    ASSERT_NE(view, nullptr);
    StateLog log(*view);
    ASSERT_TRUE(pushFrames(QJsonArray{invitation("invite-3")}));
    EXPECT_EQ(requested, (std::vector<int>{kB, kB, kB}));
    calls().acceptIncomingCall(kB);
    EXPECT_EQ(accepted, std::vector<int>{kB});
    ASSERT_TRUE(log.waitFor({CallView::Connecting, CallView::NoError}));
    EXPECT_TRUE(calls().isRunning(kB));
    view->stopCall();
    EXPECT_TRUE(waitForLeft("invite-3"));
    EXPECT_EQ(cancelled, std::vector<int>{kB});
}

TEST_F(CallsFacade, TheProgramPictureHasTheComposedFramesWhileItLives)
{
    core::video::ICore* const video = engine().videoCore();
    ASSERT_NE(video, nullptr);
    EXPECT_FALSE(video->hasCustomRenders());
    std::unique_ptr<core::facade::ProgramPicture> picture = calls().programPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(video->hasCustomRenders());

    std::shared_ptr<core::media::IVideoSample> first;
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return (first = picture->latest()) != nullptr; }));
    auto const image = std::dynamic_pointer_cast<core::media::ImageSample>(first);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->image().size(), video->frameSize());
    // It follows the engine's frames.
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return picture->latest() != first; }));

    picture.reset();
    EXPECT_FALSE(video->hasCustomRenders());
}

} // namespace calls_facade_test
