#include "tests/support/test_main.h"
#include "tests/ui/language_change.h"
#include "tests/ui/settings/rtmp/rtmp_view_fixture.h"

#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace rtmp_settings_test {

using ui::settings::view::rtmp::isValidRtmpUrl;
using ui::settings::view::rtmp::takeCredentialsOut;

// An address a broadcast can be opened to: one of the four schemes in any case, a host, no blank.
TEST(RtmpAddressCheck, TakesTheFourSchemesWithAHostAndNoBlank)
{
    struct Row
    {
        char const* url;
        bool valid;
    } const rows[] = {
        {"rtmp://a.example/live", true},
        {"RTMP://A.EXAMPLE/live", true},
        {"rtmps://a.example:443/app", true},
        {"rtmpt://a.example/app", true},
        {"RtmpE://10.0.0.1/app", true},
        {"rtmp://127.0.0.1:1935", true},
        {"rtmp:/x", false},
        {"rtmp:x", false},
        {"http://a.example/live", false},
        {"https://a.example/live", false},
        {"rtmp://", false},
        {"rtmp:///live", false},
        {"rtmp://a example/live", false},
        {" rtmp://a.example/live", false},
        {"rtmp://a.example/live ", false},
        {"rtmp://a.example/li\tve", false},
        {"", false},
        {"a.example/live", false},
    };
    for (Row const& row : rows)
        EXPECT_EQ(isValidRtmpUrl(QString::fromUtf8(row.url)), row.valid) << row.url;
}

TEST(RtmpAddressCheck, CredentialsAreTakenOutOfTheAddress)
{
    auto const parsed = takeCredentialsOut(QStringLiteral("rtmp://u:p%40ss@host.example/app"));
    EXPECT_TRUE(parsed.hasCredentials);
    EXPECT_EQ(parsed.login, QStringLiteral("u"));
    EXPECT_EQ(parsed.password, QStringLiteral("p@ss"));
    EXPECT_EQ(parsed.url, QStringLiteral("rtmp://host.example/app"));
    EXPECT_FALSE(takeCredentialsOut(QStringLiteral("rtmp://host.example/app")).hasCredentials);
}

// The list page with no stored server: the help link with its text from the start, the encoder block, no rows;
// "Add RTMP server" and "Reset to default" in the bar.
TEST_F(RtmpView, StartsOnTheListWithTheHelpTextAndNoRows)
{
    view();
    EXPECT_EQ(view().currentPage(), Rtmp::ListPage);
    EXPECT_EQ(part<ui::controls::FlatButton>(listPage(), "rtmpHelp")->text(), QStringLiteral("How to use RTMP"));
    EXPECT_TRUE(part<QWidget>(listPage(), "rtmpEncoder")->isVisible());
    EXPECT_EQ(listPage()->rowCount(), 0);
    EXPECT_EQ(frame->header()->text(), QStringLiteral("RTMP Streaming Settings"));
    EXPECT_EQ(action()->text(), QStringLiteral("Add RTMP server"));
    EXPECT_FALSE(cancelButton()->isVisible());
    EXPECT_TRUE(resetLink()->isVisible());
}

// Typed addresses through the add form: a valid one is stored as typed; a wrong one marks the url field and
// stores nothing.
TEST_F(RtmpView, TheFormStoresOnlyAValidAddress)
{
    struct Row
    {
        char const* url;
        bool stored;
    } const rows[] = {
        {"RTMP://live.example/app", true},
        {"rtmps://live.example/app", true},
        {"rtmpt://live.example/app", true},
        {"rtmpe://live.example/app", true},
        {"rtmp:/x", false},
        {"http://", false},
        {"rtmp://", false},
        {"rtmp://live example/app", false},
    };
    int expected = 0;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.url);
        openAddForm();
        fillForm(QStringLiteral("Studio"), QString::fromUtf8(row.url), QStringLiteral("k1"));
        click(action());
        settle();
        expected += row.stored ? 1 : 0;
        ASSERT_EQ(rtmp().servers().size(), expected);
        EXPECT_EQ(formField("serverUrl")->isError(), !row.stored);
        if (row.stored) {
            EXPECT_EQ(rtmp().servers().last().url, QString::fromUtf8(row.url));
            EXPECT_EQ(view().currentPage(), Rtmp::ListPage);
        } else {
            EXPECT_EQ(view().currentPage(), Rtmp::FormPage);
            click(cancelButton());
            settle();
        }
    }
    EXPECT_EQ(listPage()->rowCount(), expected);
}

// Empty fields are marked together; a valid text clears its mark at once; typing into an unmarked field never
// marks it.
TEST_F(RtmpView, EmptyFieldsAreMarkedTogetherAndClearedByTyping)
{
    openAddForm();
    click(action());
    for (char const* name : {"serverName", "serverUrl", "streamKey"})
        EXPECT_TRUE(formField(name)->isError()) << name;
    EXPECT_TRUE(rtmp().servers().isEmpty());
    EXPECT_EQ(view().currentPage(), Rtmp::FormPage);

    retype(formField("serverName"), QStringLiteral("A"));
    EXPECT_FALSE(formField("serverName")->isError());
    retype(formField("serverUrl"), QStringLiteral("rtmp:/"));
    EXPECT_TRUE(formField("serverUrl")->isError());
    retype(formField("serverUrl"), QStringLiteral("rtmp://h/app"));
    EXPECT_FALSE(formField("serverUrl")->isError());
    retype(formField("serverName"), QString());
    EXPECT_FALSE(formField("serverName")->isError()) << "an unmarked field is not marked while typing";
}

// Add appends with a fresh uid each time; edit keeps the uid and the place of the entry.
TEST_F(RtmpView, AddGivesANewUidAndEditKeepsUidAndPlace)
{
    rtmp().setServers({stored("u1", "One"), stored("u2", "Two"), stored("u3", "Three")});
    openAddForm();
    fillForm(QStringLiteral("Four"), QStringLiteral("rtmp://h/app"), QStringLiteral("k4"));
    click(action());
    settle();
    QList<ServerInfo> servers = rtmp().servers();
    ASSERT_EQ(servers.size(), 4);
    EXPECT_EQ(servers[3].name, QStringLiteral("Four"));
    EXPECT_EQ(servers[3].uid.size(), 32);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(servers[3].uid, servers[i].uid);
    EXPECT_EQ(listPage()->rowCount(), 4);

    clickRowButton(1, "serverRowEdit");
    ASSERT_EQ(view().currentPage(), Rtmp::FormPage);
    EXPECT_EQ(frame->header()->text(), QStringLiteral("Edit Custom Server"));
    EXPECT_EQ(action()->text(), QStringLiteral("Save"));
    EXPECT_EQ(formField("serverName")->text(), QStringLiteral("Two"));
    retype(formField("serverName"), QStringLiteral("Two edited"));
    click(action());
    settle();
    EXPECT_EQ(storedNames(), (QStringList{"One", "Two edited", "Three", "Four"}));
    EXPECT_EQ(rtmp().servers()[1].uid, QStringLiteral("u2"));
    EXPECT_EQ(view().currentPage(), Rtmp::ListPage);
    EXPECT_EQ(part<ui::controls::PlainText>(row(1), "serverRowName")->text(), QStringLiteral("Two edited"));
}

// One delete removes every entry of the uid in any letter case and leaves the others in order; a row whose server
// went meanwhile is removed and nothing is stored.
TEST_F(RtmpView, DeleteRemovesCaseTwinsAtOnce)
{
    rtmp().setServers({stored("ab", "First"), stored("keep", "Kept"), stored("AB", "Twin")});
    view();
    ASSERT_EQ(listPage()->rowCount(), 3);
    clickRowButton(0, "serverRowDelete");
    EXPECT_EQ(storedNames(), (QStringList{"Kept"}));
    EXPECT_EQ(listPage()->rowCount(), 1);

    // The server vanishes from the store while its row is still shown: removed here, nothing stored.
    QSignalSpy changes(&settings().rtmpServers(), &core::facade::RtmpServers::serversChanged);
    CustomServerItem* const stale = row(0);
    rtmp().blockSignals(true);
    rtmp().setServers({});
    rtmp().blockSignals(false);
    ASSERT_EQ(row(0), stale);
    clickRowButton(0, "serverRowDelete");
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(listPage()->rowCount(), 0);
}

// A change of the stored list made elsewhere rebuilds the rows in stored order.
TEST_F(RtmpView, RowsFollowTheStoredList)
{
    view();
    rtmp().setServers({stored("b", "Bravo"), stored("a", "Alpha")});
    settle();
    ASSERT_EQ(listPage()->rowCount(), 2);
    EXPECT_EQ(part<ui::controls::PlainText>(row(0), "serverRowName")->text(), QStringLiteral("Bravo"));
    EXPECT_EQ(part<ui::controls::PlainText>(row(1), "serverRowName")->text(), QStringLiteral("Alpha"));

    // Shrunk and renamed: each row shows the entry of its place, and edits that one.
    rtmp().setServers({stored("a", "Alpha 2")});
    settle();
    ASSERT_EQ(listPage()->rowCount(), 1);
    EXPECT_EQ(part<ui::controls::PlainText>(row(0), "serverRowName")->text(), QStringLiteral("Alpha 2"));
    EXPECT_EQ(row(0)->serverInfo().uid, QStringLiteral("a"));
    clickRowButton(0, "serverRowEdit");
    EXPECT_EQ(formField("serverName")->text(), QStringLiteral("Alpha 2"));
}

// "Reset to default" puts back the broadcast encoder only: the servers and the recording encoder stay.
TEST_F(RtmpView, ResetTouchesTheBroadcastEncoderOnly)
{
    rtmp().setServers({stored("u1", "One")});
    rtmpEncoder().setVideoBitrate(7000);
    rtmpEncoder().setAudioBitrate(320);
    rtmpEncoder().setAudioBitrateType(core::media::encoder::AACBitrateType::Variable);
    recordingEncoder().setVideoBitrate(9000);
    view();
    EXPECT_EQ(part<LineEdit>(listPage(), "videoBitrate")->text(), QStringLiteral("7000"));
    click(resetLink());
    settle();
    EXPECT_EQ(rtmpEncoder().videoBitrate(), 2500u);
    EXPECT_EQ(rtmpEncoder().audioBitrate(), 128u);
    EXPECT_EQ(rtmpEncoder().audioBitrateType(), core::media::encoder::AACBitrateType::Constant);
    EXPECT_EQ(part<LineEdit>(listPage(), "videoBitrate")->text(), QStringLiteral("2500"));
    EXPECT_EQ(recordingEncoder().videoBitrate(), 9000u);
    EXPECT_EQ(storedNames(), (QStringList{"One"}));
}

// While a broadcast locks the list the bar's button is off (no form opened, none saved), the rows are off and
// dimmed, and an open form returns to the list without storing; the unlock gives all of it back.
TEST_F(RtmpView, TheLockDisablesAddAndSaveDimsRowsAndReturnsTheForm)
{
    rtmp().setServers({stored("u1", "One")});
    openAddForm();
    fillForm(QStringLiteral("Two"), QStringLiteral("rtmp://h/app"), QStringLiteral("k2"));
    QColor const normal = part<ui::controls::PlainText>(row(0), "serverRowName")->textColor();

    rtmp().lock();
    settle();
    EXPECT_EQ(view().currentPage(), Rtmp::ListPage) << "an open form returns";
    EXPECT_FALSE(action()->isEnabled());
    EXPECT_FALSE(row(0)->isEnabled());
    EXPECT_NEAR(part<ui::controls::PlainText>(row(0), "serverRowName")->textColor().alphaF(), 0.5, 0.01);
    click(action());
    settle();
    EXPECT_EQ(view().currentPage(), Rtmp::ListPage);
    EXPECT_EQ(storedNames(), (QStringList{"One"}));

    // A row made while locked (the list rebuilt) is dimmed as well.
    frame.reset();
    view();
    EXPECT_FALSE(row(0)->isEnabled());
    EXPECT_NEAR(part<ui::controls::PlainText>(row(0), "serverRowName")->textColor().alphaF(), 0.5, 0.01);

    rtmp().unlock();
    settle();
    EXPECT_TRUE(action()->isEnabled());
    EXPECT_TRUE(row(0)->isEnabled());
    EXPECT_EQ(part<ui::controls::PlainText>(row(0), "serverRowName")->textColor(), normal);
    clickRowButton(0, "serverRowEdit");
    EXPECT_EQ(view().currentPage(), Rtmp::FormPage);
}

// The form itself, as the streaming dialog also uses it, refuses to store into a locked list and keeps what was
// typed, instead of reporting the server saved.
TEST_F(RtmpView, TheFormStoresNothingIntoALockedList)
{
    rtmp().lock();
    ui::settings::view::rtmp::CustomServerForm form(&settings().rtmpServers());
    QSignalSpy completed(&form, &ui::settings::view::rtmp::CustomServerForm::completed);
    form.resize(400, 400);
    showTopLevel(&form);
    settle();
    form.switchToAddMode();
    retype(part<LineEdit>(&form, "serverName"), QStringLiteral("Two"));
    retype(part<LineEdit>(&form, "serverUrl"), QStringLiteral("rtmp://h/app"));
    retype(part<LineEdit>(&form, "streamKey"), QStringLiteral("k2"));
    completed.clear();
    EXPECT_FALSE(form.applyChanges());
    EXPECT_EQ(completed.count(), 0);
    EXPECT_TRUE(rtmp().servers().isEmpty());
    EXPECT_EQ(part<LineEdit>(&form, "serverName")->text(), QStringLiteral("Two"));
    rtmp().unlock();
    EXPECT_TRUE(form.applyChanges());
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(storedNames(), (QStringList{"Two"}));
}

// A login typed into the address moves into the login fields with "Access required" ticked; the stored address
// holds no credentials, the stored login does.
TEST_F(RtmpView, CredentialsInTheAddressMoveIntoTheLoginFields)
{
    openAddForm();
    retype(formField("serverName"), QStringLiteral("Private"));
    LineEdit* const url = formField("serverUrl");
    url->setFocus();
    url->setText(QStringLiteral("rtmp://anna:s3cret@h.example/app"));
    url->moveCursorToEnd();
    test_support::typeCharacters(url, QStringLiteral("1"));
    settle();
    EXPECT_EQ(url->text(), QStringLiteral("rtmp://h.example/app1"));
    EXPECT_TRUE(access()->isChecked());
    EXPECT_EQ(loginField("login")->text(), QStringLiteral("anna"));
    EXPECT_EQ(loginField("password")->text(), QStringLiteral("s3cret"));
    retype(formField("streamKey"), QStringLiteral("k"));
    click(action());
    settle();
    ASSERT_EQ(rtmp().servers().size(), 1);
    ServerInfo const server = rtmp().servers().first();
    EXPECT_EQ(server.url, QStringLiteral("rtmp://h.example/app1"));
    EXPECT_TRUE(server.isAccessRequired);
    EXPECT_EQ(server.login, QStringLiteral("anna"));
    EXPECT_EQ(server.password, QStringLiteral("s3cret"));
}

// "Access required" with an empty password refuses the entry and marks the password; clearing the box clears the
// marks and lets the entry through.
TEST_F(RtmpView, AccessRequiredNeedsLoginAndPassword)
{
    openAddForm();
    fillForm(QStringLiteral("A"), QStringLiteral("rtmp://h/app"), QStringLiteral("k"));
    click(access());
    settle();
    retype(loginField("login"), QStringLiteral("anna"));
    click(action());
    EXPECT_TRUE(loginField("password")->isError());
    EXPECT_FALSE(loginField("login")->isError());
    EXPECT_TRUE(rtmp().servers().isEmpty());
    click(access());
    settle();
    EXPECT_FALSE(loginField("password")->isError());
    click(action());
    settle();
    ASSERT_EQ(rtmp().servers().size(), 1);
    EXPECT_FALSE(rtmp().servers().first().isAccessRequired);
}

// The header's back button cancels an open form (nothing stored) and, on the list, leaves the view.
TEST_F(RtmpView, BackCancelsTheFormThenLeavesTheView)
{
    QSignalSpy back(&view(), &Rtmp::backRequested);
    openAddForm();
    fillForm(QStringLiteral("A"), QStringLiteral("rtmp://h/app"), QStringLiteral("k"));
    emit frame->header()->backClicked();
    settle();
    EXPECT_EQ(view().currentPage(), Rtmp::ListPage);
    EXPECT_EQ(back.count(), 0);
    EXPECT_TRUE(rtmp().servers().isEmpty());
    emit frame->header()->backClicked();
    EXPECT_EQ(back.count(), 1);
    // The next add starts empty.
    openAddForm();
    EXPECT_TRUE(formField("serverName")->text().isEmpty());
}

// A language change on the form re-applies the texts of its mode.
TEST_F(RtmpView, LanguageChangeKeepsTheFormsTitles)
{
    rtmp().setServers({stored("u1", "One")});
    view();
    clickRowButton(0, "serverRowEdit");
    test_support::TextsTranslator german({{"Mix|Save", "Speichern"},
                                          {"RtmpConnectDialog|Edit Custom Server", "Server bearbeiten"},
                                          {"SettingsDialog|How to use RTMP", "RTMP verwenden"}});
    QCoreApplication::installTranslator(&german);
    test_support::changeLanguage();
    EXPECT_EQ(action()->text(), QStringLiteral("Speichern"));
    EXPECT_EQ(frame->header()->text(), QStringLiteral("Server bearbeiten"));
    EXPECT_EQ(part<ui::controls::FlatButton>(listPage(), "rtmpHelp")->text(), QStringLiteral("RTMP verwenden"));
    QCoreApplication::removeTranslator(&german);
    test_support::changeLanguage();
    EXPECT_EQ(action()->text(), QStringLiteral("Save"));
}

// Huge and unicode names and keys are stored whole and shown as they were typed.
TEST_F(RtmpView, HugeAndUnicodeTextsAreStoredWhole)
{
    struct Row
    {
        QString name;
        QString key;
    } const rows[] = {
        {QStringLiteral("Запись 東京"), QStringLiteral("ключ-東京-🔑")},
        {QString(300, QChar(0x0416)), QString(2000, QLatin1Char('k'))},
    };
    for (Row const& typed : rows) {
        openAddForm();
        formField("serverName")->setText(typed.name);
        formField("streamKey")->setText(typed.key);
        retype(formField("serverUrl"), QStringLiteral("rtmp://h.example/app"));
        click(action());
        settle();
        ASSERT_EQ(view().currentPage(), Rtmp::ListPage) << typed.name.left(20).toStdString();
        ServerInfo const server = rtmp().servers().last();
        EXPECT_EQ(server.name, typed.name);
        EXPECT_EQ(server.streamKey, typed.key);
        EXPECT_EQ(part<ui::controls::PlainText>(row(listPage()->rowCount() - 1), "serverRowName")->text(), typed.name);
    }
}

} // namespace rtmp_settings_test
