/*
 * Checks two live broadcasts from three sides: the row buttons' text, the nginx logs and the
 * stream list of the outputs facade. The order carries the test: servers are stored before the
 * dialog opens, both rows must show a running time before the locks are checked, and the first
 * stream ends before the dialog closes, so only the second is left to outlive it.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/rtmp_connect/connect_dialog_broadcast_fixture.h"

VZ_USE_TEST_MAIN(interface_application);

namespace connect_dialog_test {

// Two rows on two servers go live at once; while they stream every row's edit and delete are disabled and a
// delete changes nothing. Stopping one leaves the other live. Closing the dialog stops nothing, and a new dialog
// shows the running stream.
TEST_F(ConnectDialogBroadcast, TwoServersStreamAtOnceAndOutliveTheDialog)
{
    test_support::NginxRtmpServer first;
    test_support::NginxRtmpServer second;
    // The third row shares the first server but is never started; it shows that the lock reaches
    // idle rows too.
    ASSERT_TRUE(facades().settings().rtmpServers().setServers({server("srv-a", "First", first.url("live"), "key-a"),
                                                               server("srv-b", "Second", second.url("live"), "key-b"),
                                                               server("srv-c", "Idle", first.url("live"), "key-c")}));
    open();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return servers()->customServerRows().size() == 3; }));

    clickStream(0);
    clickStream(1);
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return showsRunningTime(row(0)) && showsRunningTime(row(1)); }, 20000))
        << first.errorLog() << second.errorLog();
    EXPECT_TRUE(first.waitForLog("publish: name='key-a'"));
    EXPECT_TRUE(second.waitForLog("publish: name='key-b'"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(part<QWidget>(row(i), "editButton")->isEnabled()) << i;
        EXPECT_FALSE(part<QWidget>(row(i), "deleteButton")->isEnabled()) << i;
    }
    // Emitting the signal directly gets past the disabled button, so the refusal has to come from
    // whatever handles the request.
    emit row(2)->deletionRequested(row(2)->info());
    settle();
    EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Idle")}));

    clickStream(0);
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return streamButton(row(0))->text() == QStringLiteral("Stream"); }, 20000));
    EXPECT_TRUE(first.waitForPublisherGone("key-a")) << first.errorLog();
    // Sampled after the first stream has ended: from 3200 ms, say, the duration must pass 3700
    // within five seconds, which a stalled stream would not.
    qint64 const before = stream(QStringLiteral("srv-b"))->durationMs;
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return stream(QStringLiteral("srv-b"))->durationMs > before + 500; }, 5000));
    EXPECT_EQ(stream(QStringLiteral("srv-b"))->state, core::facade::BroadcastState::Opened);

    shownDialog->close();
    // Destroyed, not just hidden, so the next check runs with no dialog alive.
    shownDialog.reset();
    settle();
    EXPECT_EQ(stream(QStringLiteral("srv-b"))->state, core::facade::BroadcastState::Opened);
    open();
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return showsRunningTime(row(1)); }));
    EXPECT_EQ(streamButton(row(0))->text(), QStringLiteral("Stream"));
    // Row 0 is idle again, yet stays locked while the second row streams.
    EXPECT_FALSE(part<QWidget>(row(0), "deleteButton")->isEnabled());
}

} // namespace connect_dialog_test
