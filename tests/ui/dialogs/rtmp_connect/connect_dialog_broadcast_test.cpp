#include "core/facade/outputs.h"
#include "tests/support/eventually.h"
#include "tests/support/nginx_rtmp.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/rtmp_connect/connect_dialog_fixture.h"
#include "tests/ui/dialogs/rtmp_connect/rows_feed.h"

#include <QRegularExpression>

#include <optional>

VZ_USE_TEST_MAIN(interface_application);

namespace connect_dialog_test {

// The dialog's custom rows streaming to two nginx servers on loopback at once; the test's pattern goes to the
// broadcast from a thread of its own, as the video and audio threads send theirs.
class ConnectDialogBroadcast : public ConnectDialogTest
{
public:
    void SetUp() override
    {
        ConnectDialogTest::SetUp();
        feed = std::make_unique<rtmp_rows_test::BroadcastFeed>(*root->root);
    }

    void TearDown() override
    {
        shownDialog.reset();
        facades().outputs().stopAllBroadcasts();
        test_support::eventuallyRunningEvents([&] { return !rtmp().isLock(); }, 20000);
        feed.reset();
        ConnectDialogTest::TearDown();
    }

    static ui::controls::FlatButton* streamButton(QWidget* row)
    {
        return row->findChild<ui::controls::FlatButton*>(QStringLiteral("streamButton"));
    }

    static bool showsRunningTime(QWidget* row)
    {
        static QRegularExpression const time(QStringLiteral("^\\d\\d+:\\d\\d:\\d\\d$"));
        return time.match(streamButton(row)->text()).hasMatch();
    }

    // A click on the row's stream button with the pointer over the row, as the button shows then.
    void clickStream(int index)
    {
        QWidget* const item = row(index);
        ASSERT_NE(item, nullptr);
        item->setAttribute(Qt::WA_UnderMouse, true);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(item, &enter);
        QApplication::processEvents();
        clickOn(streamButton(item));
    }

    std::optional<core::facade::BroadcastStreamInfo> stream(QString const& uid) const
    {
        for (core::facade::BroadcastStreamInfo const& info : facades().outputs().broadcastStreams())
            if (info.uid.compare(uid, Qt::CaseInsensitive) == 0)
                return info;
        return std::nullopt;
    }

    static core::facade::RtmpServer server(char const* uid, char const* name, std::string const& url, char const* key)
    {
        return {QString::fromLatin1(uid), QString::fromLatin1(name), QString::fromStdString(url),
                QString::fromLatin1(key)};
    }

    std::unique_ptr<rtmp_rows_test::BroadcastFeed> feed;
};

// Two rows on two servers go live at once; while they stream every row's edit and delete are disabled and a
// delete changes nothing. Stopping one leaves the other live. Closing the dialog stops nothing, and a new dialog
// shows the running stream.
TEST_F(ConnectDialogBroadcast, TwoServersStreamAtOnceAndOutliveTheDialog)
{
    test_support::NginxRtmpServer first;
    test_support::NginxRtmpServer second;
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
    emit row(2)->deletionRequested(row(2)->info());
    settle();
    EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Idle")}));

    clickStream(0);
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return streamButton(row(0))->text() == QStringLiteral("Stream"); }, 20000));
    EXPECT_TRUE(first.waitForPublisherGone("key-a")) << first.errorLog();
    qint64 const before = stream(QStringLiteral("srv-b"))->durationMs;
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return stream(QStringLiteral("srv-b"))->durationMs > before + 500; }, 5000));
    EXPECT_EQ(stream(QStringLiteral("srv-b"))->state, core::facade::BroadcastState::Opened);

    shownDialog->close();
    shownDialog.reset();
    settle();
    EXPECT_EQ(stream(QStringLiteral("srv-b"))->state, core::facade::BroadcastState::Opened);
    open();
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return showsRunningTime(row(1)); }));
    EXPECT_EQ(streamButton(row(0))->text(), QStringLiteral("Stream"));
    EXPECT_FALSE(part<QWidget>(row(0), "deleteButton")->isEnabled());
}

} // namespace connect_dialog_test
