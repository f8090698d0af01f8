#include "tests/ui/dialogs/rtmp_connect/connect_dialog_fixture.h"
#include "ui/controls/plain_text.h"

namespace connect_dialog_test {

using ConnectDialogServers = ConnectDialogTest;

// The list page: the services in the order the live view hands them (Facebook, YouTube, Twitch), the NDI output,
// the line, then the custom servers in their stored order.
TEST_F(ConnectDialogServers, TheListShowsTheServicesTheNdiOutputAndTheCustomServers)
{
    rtmp().setServers({stored("u1", "One"), stored("u2", "Two")});
    open();
    QStringList services;
    for (QWidget* const row : servers()->serviceRows())
        services << part<ui::controls::PlainText>(row, "serviceName")->text();
    EXPECT_EQ(services, (QStringList{QStringLiteral("Facebook"), QStringLiteral("YouTube"), QStringLiteral("Twitch")}));
    QWidget* const ndi = servers()->ndiRow();
    ASSERT_NE(ndi, nullptr);
    QWidget* const line = part<QWidget>(servers(), "serverListSeparator");
    ASSERT_NE(line, nullptr);
    QWidget* const firstCustom = row(0);
    ASSERT_NE(firstCustom, nullptr);
    auto const top = [this](QWidget* widget) { return widget->mapTo(servers(), QPoint(0, 0)).y(); };
    EXPECT_LT(top(servers()->serviceRows().last()), top(ndi));
    EXPECT_LT(top(ndi), top(line));
    EXPECT_LT(top(line), top(firstCustom));
    EXPECT_LT(top(firstCustom), top(row(1)));
    EXPECT_TRUE(part<ui::controls::PlainText>(ndi, "serviceName")->text().startsWith(QStringLiteral("Allow NDI")));
}

// The custom rows are the stored servers in their order, rebuilt whenever the stored list changes, also from
// elsewhere than the dialog.
TEST_F(ConnectDialogServers, TheRowsFollowTheStoredList)
{
    rtmp().setServers({stored("u1", "One"), stored("u2", "Two"), stored("u3", "Three")});
    open();
    EXPECT_EQ(rowNames(), (QStringList{QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}));
    core::facade::RtmpServer three;
    three.uid = QStringLiteral("u3");
    three.name = QStringLiteral("Three");
    three.url = QStringLiteral("rtmp://127.0.0.1/live");
    three.streamKey = QStringLiteral("k");
    core::facade::RtmpServer one = three;
    one.uid = QStringLiteral("u1");
    one.name = QStringLiteral("One");
    ASSERT_TRUE(facades().settings().rtmpServers().setServers({three, one}));
    settle();
    EXPECT_EQ(rowNames(), (QStringList{QStringLiteral("Three"), QStringLiteral("One")}));
}

// A row's edit button opens the form in edit mode with the row's server; what is saved there is stored in place.
TEST_F(ConnectDialogServers, AServerEditedThroughItsRowIsStored)
{
    rtmp().setServers({stored("u1", "Old Name"), stored("u2", "Other")});
    open();
    clickRowButton(0, "editButton");
    EXPECT_EQ(servers()->currentPage(), RTMPServers::ServerFormPage);
    EXPECT_EQ(header()->text(), QStringLiteral("Edit Custom Server"));
    EXPECT_EQ(action()->text(), QStringLiteral("Save"));
    EXPECT_EQ(formField("serverName")->text(), QStringLiteral("Old Name"));
    retype(formField("serverName"), QStringLiteral("New Name"));
    clickOn(action());
    EXPECT_EQ(servers()->currentPage(), RTMPServers::ListPage);
    EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("New Name"), QStringLiteral("Other")}));
    EXPECT_EQ(rtmp().servers().first().uid, QStringLiteral("u1"));
    EXPECT_EQ(rowNames(), storedNames());
    QByteArray const dump = settingsDump();
    EXPECT_TRUE(dumpHolds(dump, QStringLiteral("New Name")));
    EXPECT_FALSE(dumpHolds(dump, QStringLiteral("Old Name")));
}

// A delete removes the row's destination at once, without asking: every stored server of its uid, another entry
// of the same uid in another letter case too, as the settings page does; a leftover would bring the row back under
// the same stream. The rows follow the store.
TEST_F(ConnectDialogServers, ADeleteRemovesEveryServerOfTheRowsUid)
{
    rtmp().setServers({stored("dup", "First"), stored("DUP", "Second"), stored("u3", "Third")});
    open();
    clickRowButton(0, "deleteButton");
    EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("Third")}));
    EXPECT_EQ(rowNames(), storedNames());
    QByteArray const dump = settingsDump();
    EXPECT_FALSE(dumpHolds(dump, QStringLiteral("First")));
    EXPECT_FALSE(dumpHolds(dump, QStringLiteral("Second")));
    EXPECT_TRUE(dumpHolds(dump, QStringLiteral("Third")));
}

// While a broadcast holds the list every row's edit and delete are disabled, and a delete that reaches the list
// anyway changes nothing; the lock's end gives them back.
TEST_F(ConnectDialogServers, WhileLockedNoRowCanBeEditedOrDeleted)
{
    rtmp().setServers({stored("u1", "One"), stored("u2", "Two")});
    open();
    rtmp().lock();
    settle();
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(part<QWidget>(row(i), "editButton")->isEnabled());
        EXPECT_FALSE(part<QWidget>(row(i), "deleteButton")->isEnabled());
    }
    emit row(0)->deletionRequested(row(0)->info());
    settle();
    EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
    EXPECT_EQ(rowNames(), storedNames());
    rtmp().unlock();
    settle();
    EXPECT_TRUE(part<QWidget>(row(1), "deleteButton")->isEnabled());
}

// An edit request from a row is ignored while another page than the list shows.
TEST_F(ConnectDialogServers, AnEditRequestOffTheListPageIsIgnored)
{
    rtmp().setServers({stored("u1", "One")});
    open();
    clickOn(settingsLink());
    emit row(0)->editRequested(row(0)->info());
    settle();
    EXPECT_EQ(servers()->currentPage(), RTMPServers::EncoderPage);
    EXPECT_EQ(header()->text(), QStringLiteral("Streaming Settings"));
}

} // namespace connect_dialog_test
