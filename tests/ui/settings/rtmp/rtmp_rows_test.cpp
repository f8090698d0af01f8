#include "tests/support/test_main.h"
#include "tests/ui/settings/rtmp/rtmp_view_fixture.h"
#include "ui/common/dialog_buttons.h"
#include "ui/settings/view/rtmp/server_info_dialog.h"

#include <QDirIterator>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

VZ_USE_TEST_MAIN(interface_application);

namespace rtmp_settings_test {

using ui::settings::view::rtmp::ServerInfoDialog;
using ui::settings::view::rtmp::ServerInfoWidget;

// A suite name of its own: each suite belongs to one entry.
using RtmpRows = RtmpView;

// The row's edit and delete buttons show only while the pointer is over it; an empty name leaves the icon alone.
TEST_F(RtmpRows, RowButtonsShowOnlyUnderThePointer)
{
    rtmp().setServers({stored("u1", "One"), stored("u2", "")});
    view();
    CustomServerItem* const item = row(0);
    QWidget* const edit = part<QWidget>(item, "serverRowEdit");
    QWidget* const remove = part<QWidget>(item, "serverRowDelete");
    QCursor::setPos(frame->mapToGlobal(QPoint(2, 2)));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(item, &leave);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_FALSE(remove->isVisible());
    QCursor::setPos(item->mapToGlobal(item->rect().center()));
    item->setAttribute(Qt::WA_UnderMouse, true);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(item, &enter);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_TRUE(remove->isVisible());
    item->setAttribute(Qt::WA_UnderMouse, false);
    QApplication::sendEvent(item, &leave);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_TRUE(part<ui::controls::PlainText>(row(1), "serverRowName")->text().isEmpty());
}

// The row's in-place form stores the edited server over the entry of its uid, in place; a wrong field keeps the
// form and stores nothing.
TEST_F(RtmpRows, RowInPlaceFormStoresOverItsEntry)
{
    rtmp().setServers({stored("u1", "One"), stored("u2", "Two")});
    CustomServerItem item(settings().rtmpServers().servers().at(1), &settings().rtmpServers());
    item.resize(420, 400);
    showTopLevel(&item);
    item.transToEditForm();
    settle();
    ASSERT_TRUE(item.isEditForm());
    auto* const block = part<ServerInfoWidget>(&item, "");
    ASSERT_NE(block, nullptr);
    retype(part<LineEdit>(&item, "serverUrl"), QStringLiteral("ftp://x"));
    EXPECT_FALSE(block->validate());
    EXPECT_TRUE(item.isEditForm());
    retype(part<LineEdit>(&item, "serverUrl"), QStringLiteral("rtmp://new.example/app"));
    retype(part<LineEdit>(&item, "serverName"), QStringLiteral("Two again"));
    EXPECT_TRUE(block->validate());
    settle();
    EXPECT_FALSE(item.isEditForm());
    EXPECT_EQ(storedNames(), (QStringList{"One", "Two again"}));
    EXPECT_EQ(rtmp().servers()[1].uid, QStringLiteral("u2"));
    EXPECT_EQ(rtmp().servers()[1].url, QStringLiteral("rtmp://new.example/app"));
    EXPECT_EQ(item.serverInfo().name, QStringLiteral("Two again"));
}

class RtmpDialog : public RtmpView
{
protected:
    ui::common::DialogButtons* buttons(ServerInfoDialog& dialog)
    {
        return test_support::descendantOfType<ui::common::DialogButtons>(&dialog);
    }
};

// A new server: "New RTMP Server" and "Create", OK off until name, address and key are right; "Access required"
// then needs both login fields; accept() with OK off leaves the dialog open and unaccepted.
TEST_F(RtmpDialog, OkFollowsTheInput)
{
    ServerInfoDialog dialog(core::facade::RtmpServer{}, &settings().rtmpServers());
    showTopLevel(&dialog);
    EXPECT_EQ(part<ui::controls::PlainText>(&dialog, "dialogTitle")->text(), QStringLiteral("New RTMP Server"));
    EXPECT_FALSE(buttons(dialog)->isOkButtonEnabled());
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), int(QDialog::Accepted));

    retype(part<LineEdit>(&dialog, "serverName"), QStringLiteral("N"));
    retype(part<LineEdit>(&dialog, "serverUrl"), QStringLiteral("rtmp://"));
    retype(part<LineEdit>(&dialog, "streamKey"), QStringLiteral("k"));
    EXPECT_FALSE(buttons(dialog)->isOkButtonEnabled()) << "no host";
    retype(part<LineEdit>(&dialog, "serverUrl"), QStringLiteral("RTMPS://h/app"));
    EXPECT_TRUE(buttons(dialog)->isOkButtonEnabled());

    click(part<QWidget>(&dialog, "accessRequired"));
    EXPECT_FALSE(buttons(dialog)->isOkButtonEnabled());
    retype(part<LineEdit>(&dialog, "login"), QStringLiteral("anna"));
    EXPECT_FALSE(buttons(dialog)->isOkButtonEnabled());
    retype(part<LineEdit>(&dialog, "password"), QStringLiteral("pw"));
    EXPECT_TRUE(buttons(dialog)->isOkButtonEnabled());

    dialog.accept();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    core::facade::RtmpServer const made = dialog.serverInfo();
    EXPECT_EQ(made.uid.size(), 32);
    EXPECT_EQ(made.login, QStringLiteral("anna"));
    EXPECT_TRUE(rtmp().servers().isEmpty()) << "the dialog stores nothing";
}

// A server with a login opens at full height at once; an existing one keeps its uid and reads "Edit".
TEST_F(RtmpDialog, AServerWithALoginOpensAtFullHeight)
{
    core::facade::RtmpServer server{
        QStringLiteral("u1"),   QStringLiteral("One"), QStringLiteral("rtmp://h/app"), QStringLiteral("k"), true,
        QStringLiteral("anna"), QStringLiteral("pw")};
    ServerInfoDialog dialog(server, &settings().rtmpServers());
    EXPECT_EQ(dialog.height(), 386 + 102);
    EXPECT_EQ(dialog.width(), 404);
    EXPECT_EQ(part<ui::controls::PlainText>(&dialog, "dialogTitle")->text(), QStringLiteral("Edit RTMP Server"));
    EXPECT_TRUE(buttons(dialog)->isOkButtonEnabled());
    EXPECT_EQ(dialog.serverInfo().uid, QStringLiteral("u1"));

    ServerInfoDialog plain(core::facade::RtmpServer{}, nullptr);
    EXPECT_EQ(plain.height(), 386);
}

// The forms a text takes in the settings file: its UTF-8 bytes and the UTF-16 (big-endian) of a stored string, each
// raw in the file and as hexadecimal digits in sqlite3's dump.
QList<QByteArray> storedForms(QString const& text)
{
    QByteArray utf16;
    for (QChar const ch : text) {
        utf16.append(char(ch.unicode() >> 8));
        utf16.append(char(ch.unicode() & 0xff));
    }
    QByteArray const utf8 = text.toUtf8();
    return {utf8, utf16, utf8.toHex(), utf16.toHex()};
}

// Every file under the folder whose bytes hold the text in one of its forms, and every SQLite file whose dump does.
QStringList filesHolding(QString const& folder, QString const& text)
{
    QList<QByteArray> const forms = storedForms(text);
    auto holds = [&forms](QByteArray const& bytes) {
        return std::any_of(forms.cbegin(), forms.cend(),
                           [&bytes](QByteArray const& form) { return bytes.contains(form); });
    };
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QString const path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray const bytes = file.readAll();
        if (holds(bytes))
            found << path;
        if (bytes.startsWith("SQLite format 3")) {
            QProcess dump;
            dump.start(QStringLiteral("sqlite3"), {path, QStringLiteral(".dump")});
            if (dump.waitForFinished(20000) && holds(dump.readAllStandardOutput()))
                found << path + QStringLiteral(" (dump)");
        }
    }
    return found;
}

// A stream key and a password entered in the form are stored, but never in the clear: not in any file of the home
// folder, nor in the settings file's dump.
TEST_F(RtmpRows, KeysAndPasswordsAreNeverStoredInTheClear)
{
    openAddForm();
    fillForm(QStringLiteral("Private"), QStringLiteral("rtmp://h.example/app"), QStringLiteral("streamkey-5ecret-77"));
    click(access());
    settle();
    retype(loginField("login"), QStringLiteral("anna"));
    retype(loginField("password"), QStringLiteral("passw0rd-5ecret-88"));
    click(action());
    settle();
    ASSERT_EQ(rtmp().servers().size(), 1);
    EXPECT_EQ(rtmp().servers().first().streamKey, QStringLiteral("streamkey-5ecret-77"));
    root.reset();
    QString const home = QDir::homePath();
    // The search finds what is stored: the login and the address are kept as typed.
    ASSERT_FALSE(filesHolding(home, QStringLiteral("anna")).isEmpty());
    ASSERT_FALSE(filesHolding(home, QStringLiteral("rtmp://h.example/app")).isEmpty());
    EXPECT_EQ(filesHolding(home, QStringLiteral("streamkey-5ecret-77")), QStringList());
    EXPECT_EQ(filesHolding(home, QStringLiteral("passw0rd-5ecret-88")), QStringList());
    root = std::make_unique<test_support::FacadedRoot>();
    EXPECT_EQ(rtmp().servers().first().password, QStringLiteral("passw0rd-5ecret-88"));
}

} // namespace rtmp_settings_test
