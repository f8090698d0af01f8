#include "tests/support/background_process.h"
#include "tests/support/test_main.h"
#include "tests/ui/im/call_peer/call_peer_fixture.h"
#include "ui/im/main_widget/main_widget.h"
#include "ui/im/video_preview/video_preview.h"
#include "ui/im/widgets/come_out_text.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>

#include <csignal>

VZ_USE_TEST_MAIN(interface_application);

namespace im_test {
namespace {

class PeerGone : public CallPeerFixture
{
protected:
    // Whether B's process is stopped (state T in /proc/<pid>/stat): it stopped itself in the middle of ICE.
    bool peerStopped() const
    {
        std::string const stat = test_support::readTextFile("/proc/" + std::to_string(peer->pid()) + "/stat");
        std::size_t const end = stat.rfind(')');
        return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'T';
    }

    // The messaging window's content with B's chat open, whose banner tells how B's call ended.
    std::unique_ptr<ui::im::MainWidget> showBsChat()
    {
        auto chat = std::make_unique<ui::im::MainWidget>(&messaging(), &calls());
        chat->resize(900, 600);
        chat->show();
        chat->selectContact(contactB());
        return chat;
    }

    // Advances the call manager's clock by 30 s in two steps: B's window and the failed call's preview in the chat
    // are still shown after 29 s, gone after 30.
    void expectClosedAfter30Seconds(QPointer<Window> const& open, ui::im::MainWidget const& chat)
    {
        EXPECT_TRUE(chat.videoPreview()->isVisible()) << "the failed call's preview";
        callTime->advance(std::chrono::milliseconds(29000));
        settle();
        ASSERT_FALSE(open.isNull()) << "closed before 30 s";
        EXPECT_TRUE(chat.videoPreview()->isVisible()) << "the preview went before 30 s";
        callTime->advance(std::chrono::milliseconds(1000));
        EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return open.isNull(); })) << "still open after 30 s";
        EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return !chat.videoPreview()->isVisible(); }))
            << "the preview is still shown after 30 s";
    }
};

// A suite of its own, so that each of the two long waits is an entry under a minute.
class PeerGoneMidIce : public PeerGone
{
};

// B's process killed while the call runs: the call ends once B's keep-alive checks go unanswered (libnice's timing,
// about 45 s), the banner over B's chat says it failed, and B's window shows the outcome for 30 s on the call
// manager's clock, then closes.
TEST_F(PeerGone, BKilledMidCallEndsTheCallAndClosesTheWindow30SecondsLater)
{
    if (test_support::runInPrivateNetwork({false, 59000}))
        return;
    ASSERT_NO_FATAL_FAILURE(useSteppedCallTime());
    ASSERT_NO_FATAL_FAILURE(connectBsCall());
    std::unique_ptr<ui::im::MainWidget> const chat = showBsChat();
    manager = std::make_unique<ui::im::video_call::FullscreenManager>(&calls());
    manager->showInFullscreenWindow(kB, contactB());
    QPointer<Window> const open = window();
    ASSERT_FALSE(open.isNull());
    QSignalSpy closed(open.data(), &Window::closed);

    ASSERT_EQ(::kill(peer->pid(), SIGKILL), 0);
    QElapsedTimer sinceKill;
    sinceKill.start();
    ASSERT_TRUE(spin([&] { return messaging().callState(kB) != core::facade::Messaging::CallConnected; }, 52000))
        << "the call still runs " << sinceKill.elapsed() << " ms after B was killed";
    settle();
    EXPECT_EQ(chat->callOutcomeBanner()->text(), QStringLiteral("Failed"));
    ASSERT_FALSE(open.isNull());
    EXPECT_TRUE(open->isVisible());

    ASSERT_NO_FATAL_FAILURE(expectClosedAfter30Seconds(open, *chat));
    EXPECT_EQ(closed.count(), 1);
}

// B answers, sends its first candidate and is killed before ICE completes: the call never connects, the banner over
// B's chat says it failed, and B's window, open while it was connecting, closes 30 s later.
TEST_F(PeerGoneMidIce, BKilledMidIceFailsTheCallWithTheBannerAndClosesTheWindow30SecondsLater)
{
    if (test_support::runInPrivateNetwork({false, 59000}))
        return;
    ASSERT_NO_FATAL_FAILURE(useSteppedCallTime());
    ASSERT_TRUE(p2p_media_test::makeVethPair());
    peer = signInWithAnsweringB(*this, {"--stop-after-candidate"});
    ASSERT_TRUE(peer);
    std::unique_ptr<ui::im::MainWidget> const chat = showBsChat();
    ASSERT_TRUE(placeCallToB());
    manager = std::make_unique<ui::im::video_call::FullscreenManager>(&calls());
    manager->showInFullscreenWindow(kB, contactB());
    QPointer<Window> const open = window();
    ASSERT_FALSE(open.isNull());

    ASSERT_TRUE(spin([&] { return peerStopped(); }, 20000)) << "B did not get as far as its first candidate";
    ASSERT_EQ(::kill(peer->pid(), SIGKILL), 0);
    QElapsedTimer sinceKill;
    sinceKill.start();
    ASSERT_TRUE(spin([&] { return messaging().callState(kB) == core::facade::Messaging::CallFinished; }, 52000))
        << "the call still runs " << sinceKill.elapsed() << " ms after B was killed";
    EXPECT_EQ(chat->callOutcomeBanner()->text(), QStringLiteral("Failed"));
    settle();
    ASSERT_FALSE(open.isNull());
    EXPECT_TRUE(open->isVisible());
    ASSERT_NO_FATAL_FAILURE(expectClosedAfter30Seconds(open, *chat));
}

} // namespace
} // namespace im_test
