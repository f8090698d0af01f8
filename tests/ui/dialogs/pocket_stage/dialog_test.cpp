// The phone-app device dialog on the web API stand-in: the help's account line after each kind of sign-in, the
// close button and Connect with their results, and the store links opened in the browser.

#include "libcore/misc/urls.h"
#include "tests/ui/dialogs/pocket_stage/pocket_stage_fixture.h"
#include "tests/ui/language_change.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/dialogs/pocket_stage/dialog.h"

#include <QSignalSpy>

namespace pocket_stage_test {

using ui::dialogs::pocket_stage::Dialog;
using ui::dialogs::pocket_stage::Help;

// Holds one dialog at a time. A test signs in as it needs to and then calls shown(); help() and
// devices() search inside the current dialog, so they may only be called after that.
class DeviceDialog : public PocketStage
{
protected:
    // The dialog was built on the fixture's service pointer, so it is destroyed before the base
    // class takes its own state down.
    void TearDown() override
    {
        dialog.reset();
        PocketStage::TearDown();
    }

    // Every call replaces the dialog, so references and child pointers taken from the previous one
    // are dead afterwards. The exposure check is an EXPECT because gtest's ASSERT macros only work
    // in functions returning void.
    Dialog& shown()
    {
        dialog = std::make_unique<Dialog>(service);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        QApplication::processEvents();
        return *dialog;
    }

    Help* help() { return dialog->findChild<Help*>(QStringLiteral("help")); }
    DeviceListWidget* devices() { return dialog->findChild<DeviceListWidget*>(QStringLiteral("deviceListWidget")); }

    // Signed in through Twitter in the browser: the login token first, then the sign-in with the network's token.
    void signInThroughTwitter()
    {
        server.setScript(QJsonArray{success(QStringLiteral("get_social_authorize_tokens"),
                                            QJsonObject{{"login_token", "L-1"}, {"token", "S-1"}}),
                                    success(QStringLiteral("social_authorize"),
                                            QJsonObject{{"access_token", "T-9"}, {"social_service", "twitter"}}),
                                    success(QStringLiteral("get_device_list"), twoComputersAndAPhone())});
        // The spy has to exist before the request, or an early signal would be missed. The sign-in
        // itself must wait for that signal, as it builds on the tokens of the first answer.
        QSignalSpy ready(service, &core::facade::Service::socialSignInReady);
        ASSERT_TRUE(service->requestSocialSignIn(core::facade::SocialNetwork::Twitter));
        ASSERT_TRUE(waitUntil([&] { return ready.count() == 1; }));
        ASSERT_TRUE(service->signInWithSocialToken(core::facade::SocialNetwork::Twitter));
        ASSERT_TRUE(waitUntil([this] { return service->accountStatus() == AccountStatus::SignedIn; }));
        // SignedIn alone would not tell a social sign-in from one with a password, so the kind of
        // login is checked as well.
        ASSERT_EQ(service->accountLogin(), core::facade::AccountLogin::Twitter);
    }

    // Null until shown() is called.
    std::unique_ptr<Dialog> dialog;
};

TEST_F(DeviceDialog, TheHelpNamesThePasswordAccount)
{
    // An ASSERT failing inside signIn() only leaves that helper; the wrapper ends the test too, so
    // the dialog is not judged on a sign-in that failed.
    ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("ann@example.com")));
    shown();
    ASSERT_NE(help(), nullptr);
    EXPECT_FALSE(help()->isVisible()) << "the pairing code takes the help's place";
    // The account name is kept up to date even while the help is hidden, so it can be read without
    // the help being on screen.
    EXPECT_EQ(help()->accountName(), QStringLiteral("ann@example.com"));
}

TEST_F(DeviceDialog, TheHelpNamesTheSocialNetwork)
{
    ASSERT_NO_FATAL_FAILURE(signInThroughTwitter());
    shown();
    EXPECT_EQ(help()->accountName(), QStringLiteral("Twitter account"));
}

// Opened signed out, the account line waits for the sign-in.
TEST_F(DeviceDialog, SignedOutTheAccountLineFollowsTheSignIn)
{
    shown();
    EXPECT_TRUE(help()->accountName().isEmpty());
    ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("bob")));
    // The account line and the rows may change at different moments after the sign-in, so each
    // gets its own wait.
    EXPECT_TRUE(waitUntil([this] { return help()->accountName() == QStringLiteral("bob"); }));
    EXPECT_TRUE(waitUntil([this] { return devices()->rows().size() == 2; })) << "the list did not fill on sign-in";
}

TEST_F(DeviceDialog, CloseRejectsAndConnectAcceptsWithTheMarkedPhone)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    shown();
    ASSERT_TRUE(waitUntil([this] { return devices()->rows().size() == 2; }));
    click(dialog->findChild<ui::controls::IconedButton*>(QStringLiteral("closeButton")));
    // 0 is QDialog::Rejected and 1, further down, QDialog::Accepted. A dialog that was never
    // closed reports 0 too, so the visibility check below is what shows that the click worked.
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->selectedDevice());

    // This is a new dialog with a new list: the rows have to be waited for again, and the result
    // of the closed one does not carry over.
    shown();
    ASSERT_TRUE(waitUntil([this] { return devices()->rows().size() == 2; }));
    auto* const rows = devices()->findChild<ui::controls::List*>(QStringLiteral("deviceList"));
    // Row 0 is this computer, which cannot be marked; row 1 is the phone. The events are run
    // before Connect is clicked so that the mark has already enabled it.
    QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, rows->item(1)->geometry().center());
    QApplication::processEvents();
    click(button(*devices(), "connectButton"));
    EXPECT_EQ(dialog->result(), 1);
    EXPECT_FALSE(dialog->isVisible());
    // Accepting only hides the dialog. The object lives on in the fixture, so the marked phone can
    // still be read after the close.
    std::optional<AccountDevice> const phone = dialog->selectedDevice();
    ASSERT_TRUE(phone);
    EXPECT_EQ(phone->id, QStringLiteral("ph-1"));
    EXPECT_EQ(phone->name, QStringLiteral("Ann's phone"));
    EXPECT_EQ(phone->apiVersion, 17);
}

TEST_F(DeviceDialog, TheStoreLinksOpenTheAppsPages)
{
    shown();
    // Emitting the help's signals directly tests what the dialog does with them, without depending
    // on where the links are drawn.
    emit help()->appStoreLinkClicked();
    emit help()->googlePlayLinkClicked();
    QStringList const pages{core::misc::urls::pocketStageAppInAppStore(),
                            core::misc::urls::pocketStageAppInGooglePlay()};
    // The lists must match in order and length: App Store first, then Google Play, and a page
    // opened twice would make three entries and fail.
    EXPECT_TRUE(waitUntil([&] { return browser.opened() == pages; })) << browser.opened().join(' ').toStdString();
}

// A switch of the interface language re-reads the header's title and the list's buttons while the dialog is open.
TEST_F(DeviceDialog, ALanguageSwitchRetranslatesTheOpenDialog)
{
    shown();
    auto* const title = dialog->findChild<ui::controls::PlainText*>(QStringLiteral("title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Select Device to Stream From."));
    // Each key is a translation context and the source text, joined by a bar. The three texts sit
    // in three contexts, so the same words under another context would stay English.
    test_support::TextsTranslator german({{"PocketStageDialog|Select Device to Stream From.", "Gerät wählen."},
                                          {"SettingsDialog|Refresh", "Aktualisieren"},
                                          {"Mix|Connect", "Verbinden"}});
    QCoreApplication::installTranslator(&german);
    test_support::changeLanguage();
    EXPECT_EQ(title->text(), QStringLiteral("Gerät wählen."));
    EXPECT_EQ(button(*devices(), "refreshButton")->text(), QStringLiteral("Aktualisieren"));
    EXPECT_EQ(button(*devices(), "connectButton")->text(), QStringLiteral("Verbinden"));
    // The way back is tested as well: with the translator gone, the next language change must
    // bring the source text back.
    QCoreApplication::removeTranslator(&german);
    test_support::changeLanguage();
    EXPECT_EQ(title->text(), QStringLiteral("Select Device to Stream From."));
}

} // namespace pocket_stage_test
