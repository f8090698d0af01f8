#include "tests/support/test_main.h"
#include "tests/ui/im/call_peer/call_peer_fixture.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>

#include <csignal>

VZ_USE_TEST_MAIN(interface_application);

namespace im_test {
namespace {

class PeerGone : public CallPeerFixture
{
};

// B's process killed while the call runs: the call ends once B's keep-alive checks go unanswered (libnice's timing,
// about 45 s), and B's window shows the outcome for 30 s on the call manager's clock, then closes.
TEST_F(PeerGone, BKilledMidCallEndsTheCallAndClosesTheWindow30SecondsLater)
{
    if (test_support::runInPrivateNetwork({false, 59000}))
        return;
    ASSERT_NO_FATAL_FAILURE(useSteppedCallTime());
    ASSERT_NO_FATAL_FAILURE(connectBsCall());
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
    ASSERT_FALSE(open.isNull());
    EXPECT_TRUE(open->isVisible());

    callTime->advance(std::chrono::milliseconds(29000));
    settle();
    ASSERT_FALSE(open.isNull()) << "closed before 30 s";
    callTime->advance(std::chrono::milliseconds(1000));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return open.isNull(); })) << "still open after 30 s";
    EXPECT_EQ(closed.count(), 1);
}

} // namespace
} // namespace im_test
