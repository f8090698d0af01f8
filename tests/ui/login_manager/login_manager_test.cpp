#include "core/facade/service.h"
#include "tests/libcore/network/web_sign_in.h"
#include "tests/support/test_main.h"
#include "tests/support/web_api_server.h"
#include "tests/ui/main/window/window_fixture.h"
#include "ui/common/dialog_presenter.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/dialogs/login/login_dialog.h"
#include "ui/dialogs/mobile_connect/dialog.h"
#include "ui/dialogs/sign_up/dialog.h"
#include "ui/login_manager.h"
#include "ui/settings/account/login_page.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <functional>
#include <vector>

VZ_USE_TEST_MAIN(interface_application);

namespace login_manager_test {

using core::facade::AccountStatus;
using ui::common::DialogWidget;

// One dialog the program showed, as it was when it came up.
struct Seen
{
    QString kind;
    bool mandatory = false;
    bool guestOffered = false;
    qint64 atMs = 0; // since the manager was made
};

// Answers the dialogs the program shows, in the order the test expects them: every 20 ms (a timer of the UI thread,
// so that it runs inside their own event loops) it looks for a visible dialog of the next step's class and runs that
// step on it. What it saw is noted for the test to look at.
class ScriptedDialogs
{
public:
    struct Step
    {
        QMetaObject const* kind;
        std::function<void(DialogWidget&)> act;
    };

    explicit ScriptedDialogs(QElapsedTimer const& clock) : clock(clock)
    {
        life.start();
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] { look(); });
        timer.start();
    }

    void add(QMetaObject const& kind, std::function<void(DialogWidget&)> act)
    {
        steps.push_back({&kind, std::move(act)});
    }
    bool done() const { return next == steps.size(); }

    std::vector<Seen> seen;

private:
    void look()
    {
        if (done() || acting)
            return;
        // A dialog the script does not expect must not hold the test in its loop: after the time every open
        // dialog is closed, so that each loop returns and the test's own wait fails.
        if (life.elapsed() > kGiveUpMs) {
            ADD_FAILURE() << "step " << next << " of the dialogs never came";
            next = steps.size();
            for (QWidget* const widget : QApplication::allWidgets())
                if (auto* const dialog = qobject_cast<DialogWidget*>(widget))
                    if (dialog->isVisible())
                        dialog->close();
            return;
        }
        for (QWidget* const widget : QApplication::allWidgets()) {
            auto* const dialog = qobject_cast<DialogWidget*>(widget);
            if (!dialog || !dialog->isVisible() || dialog->metaObject() != steps[next].kind)
                continue;
            Seen entry;
            entry.kind = QString::fromLatin1(dialog->metaObject()->className());
            entry.mandatory = dialog->isMandatory();
            auto* const guest = dialog->findChild<QWidget*>(QStringLiteral("guestLink"));
            entry.guestOffered = guest && guest->isVisible();
            entry.atMs = clock.elapsed();
            seen.push_back(entry);
            // A step may run a dialog's own loop (a click that opens the next one): no second look meanwhile.
            acting = true;
            Step const step = steps[next++];
            step.act(*dialog);
            acting = false;
            return;
        }
    }

    static constexpr qint64 kGiveUpMs = 12000;
    QElapsedTimer const& clock;
    QElapsedTimer life;
    QTimer timer;
    std::vector<Step> steps;
    size_t next = 0;
    bool acting = false;
};

class LoginManagerTest : public window_test::WindowTest
{
protected:
    void SetUp() override
    {
        web_test::forgetSignIn();
        WindowTest::SetUp();
        build();
        showAndSettle();
    }

    void TearDown() override
    {
        manager.reset();
        WindowTest::TearDown();
    }

    core::facade::Service& service() { return engine->facades->service(); }

    void makeManager(bool mandatory)
    {
        clock.start();
        manager = std::make_unique<ui::LoginManager>(&service(), window.get(), mandatory);
    }

    static bool waitFor(std::function<bool()> const& condition, int timeoutMs = 15000)
    {
        return QTest::qWaitFor(condition, timeoutMs);
    }

    // Signs in with a password and out again, so that the web client remembers the name.
    void signInAndOut(test_support::WebApiServer& server)
    {
        server.answerSuccess(QStringLiteral("authorize"), QJsonObject{{"access_token", "T-1"}});
        ASSERT_TRUE(service().signIn(QStringLiteral("ann@example.com"), QStringLiteral("pw")));
        ASSERT_TRUE(waitFor([this] { return service().accountStatus() == AccountStatus::SignedIn; }));
        ASSERT_TRUE(service().signOut());
        ASSERT_TRUE(waitFor([this] { return service().accountStatus() == AccountStatus::SignedOut; }));
        ASSERT_EQ(service().lastLoginName(), QStringLiteral("ann@example.com"));
    }

    static void closeDialog(DialogWidget& dialog) { dialog.close(); }

    static void type(QWidget& dialog, char const* field, QString const& text)
    {
        auto* const edit = dialog.findChild<ui::controls::LineEdit*>(QString::fromLatin1(field));
        ASSERT_NE(edit, nullptr) << field;
        edit->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(edit, text);
    }

    static void clickNamed(QWidget& dialog, char const* name)
    {
        auto* const button = dialog.findChild<ui::controls::FlatButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        emit button->clicked(Qt::NoModifier);
    }

    // Watches for two and a half seconds, the prompt's time and a margin, that no dialog comes up.
    bool noDialogWithinThePromptTime()
    {
        bool shown = false;
        QElapsedTimer watch;
        watch.start();
        while (watch.elapsed() < 2500 && !shown) {
            QTest::qWait(20);
            for (QWidget* const widget : QApplication::allWidgets())
                if (auto* const dialog = qobject_cast<DialogWidget*>(widget))
                    shown = shown || dialog->isVisible();
        }
        return !shown;
    }

    QElapsedTimer clock;
    std::unique_ptr<ui::LoginManager> manager;
};

// Without a web site there is no account service, and signed in there is nothing to ask: no prompt either way.
TEST_F(LoginManagerTest, NoPromptWithoutAWebSiteOrWhileSignedIn)
{
    makeManager(false);
    EXPECT_TRUE(noDialogWithinThePromptTime()) << "no web site";
    manager.reset();

    test_support::WebApiServer server;
    server.answerSuccess(QStringLiteral("authorize"), QJsonObject{{"access_token", "T-1"}});
    ASSERT_TRUE(service().signIn(QStringLiteral("ann@example.com"), QStringLiteral("pw")));
    ASSERT_TRUE(waitFor([this] { return service().accountStatus() == AccountStatus::SignedIn; }));
    makeManager(false);
    EXPECT_TRUE(noDialogWithinThePromptTime()) << "signed in";
}

// Two seconds after start: the sign-up dialog when no name was ever used to sign in, the login dialog when one
// was; not mandatory, and with the way on as a guest.
TEST_F(LoginManagerTest, PromptsForSignUpOrLoginAfterTwoSeconds)
{
    test_support::WebApiServer server;
    {
        ScriptedDialogs dialogs(clock);
        dialogs.add(ui::dialogs::sign_up::Dialog::staticMetaObject,
                    [](DialogWidget& dialog) { clickNamed(dialog, "guestLink"); });
        makeManager(false);
        ASSERT_TRUE(waitFor([&] { return dialogs.done(); }));
        ASSERT_EQ(dialogs.seen.size(), 1u);
        EXPECT_FALSE(dialogs.seen[0].mandatory);
        EXPECT_TRUE(dialogs.seen[0].guestOffered);
        EXPECT_GE(dialogs.seen[0].atMs, 1900);
        EXPECT_TRUE(waitFor([this] { return window->modalDialogs()->runningCount() == 0; }));
    }
    manager.reset();
    signInAndOut(server);
    {
        ScriptedDialogs dialogs(clock);
        dialogs.add(ui::dialogs::LoginDialog::staticMetaObject, closeDialog);
        makeManager(false);
        ASSERT_TRUE(waitFor([&] { return dialogs.done(); }));
        ASSERT_EQ(dialogs.seen.size(), 1u);
        EXPECT_FALSE(dialogs.seen[0].mandatory);
        EXPECT_GE(dialogs.seen[0].atMs, 1900);
    }
}

// "Log in" in the prompt's sign-up dialog leads to the login dialog, with the prompt's flags.
TEST_F(LoginManagerTest, LogInFromTheSignUpPromptOpensTheLoginDialog)
{
    test_support::WebApiServer server;
    ScriptedDialogs dialogs(clock);
    dialogs.add(ui::dialogs::sign_up::Dialog::staticMetaObject,
                [](DialogWidget& dialog) { clickNamed(dialog, "logInLink"); });
    dialogs.add(ui::dialogs::LoginDialog::staticMetaObject, closeDialog);
    makeManager(false);
    ASSERT_TRUE(waitFor([&] { return dialogs.done(); }));
    ASSERT_EQ(dialogs.seen.size(), 2u);
    EXPECT_FALSE(dialogs.seen[1].mandatory);
    EXPECT_TRUE(waitFor([this] { return window->modalDialogs()->runningCount() == 0; }));
}

// Mandatory login: the prompt cannot be dismissed as a guest; the sign-in that follows a sign-up brings the pairing
// dialog, and signing out brings the prompt back at once (the login dialog now, as a name has been used).
TEST_F(LoginManagerTest, MandatoryLoginPairsAfterSignInAndPromptsAgainAfterSignOut)
{
    test_support::WebApiServer server;
    server.answerSuccess(QStringLiteral("authorize"), QJsonObject{{"access_token", "T-1"}});
    ScriptedDialogs dialogs(clock);
    dialogs.add(ui::dialogs::sign_up::Dialog::staticMetaObject, [](DialogWidget& dialog) {
        type(dialog, "mailField", QStringLiteral("new@example.com"));
        type(dialog, "passwordField", QStringLiteral("pw-1"));
        clickNamed(dialog, "registerButton");
    });
    dialogs.add(ui::dialogs::mobile_connect::Dialog::staticMetaObject, closeDialog);
    // The sign-up dialog, on its thanks page under the pairing dialog until then.
    dialogs.add(ui::dialogs::sign_up::Dialog::staticMetaObject, closeDialog);
    makeManager(true);
    ASSERT_TRUE(waitFor([&] { return dialogs.done(); }));
    ASSERT_EQ(dialogs.seen.size(), 3u);
    EXPECT_TRUE(dialogs.seen[0].mandatory);
    EXPECT_FALSE(dialogs.seen[0].guestOffered);
    EXPECT_EQ(service().accountStatus(), AccountStatus::SignedIn);
    EXPECT_EQ(service().lastLoginName(), QStringLiteral("new@example.com"));

    ScriptedDialogs again(clock);
    again.add(ui::dialogs::LoginDialog::staticMetaObject, closeDialog);
    qint64 const signedOutAt = clock.elapsed();
    ASSERT_TRUE(service().signOut());
    ASSERT_TRUE(waitFor([&] { return again.done(); }));
    ASSERT_EQ(again.seen.size(), 1u);
    EXPECT_TRUE(again.seen[0].mandatory);
    EXPECT_LT(again.seen[0].atMs - signedOutAt, 1500) << "at once, not after the start's two seconds";
}

// The settings' Account page offers "Create one now!" while signed out: it opens the sign-up dialog over the main
// window, neither mandatory nor with the way on as a guest.
TEST_F(LoginManagerTest, TheAccountPagesSignUpLinkOpensTheSignUpDialog)
{
    test_support::WebApiServer server;
    application->setWindow(window.get());
    ui::settings::view::account::LoginPage page(&service(), nullptr);
    page.show();
    ScriptedDialogs dialogs(clock);
    dialogs.add(ui::dialogs::sign_up::Dialog::staticMetaObject, closeDialog);
    clock.start();
    QTimer::singleShot(0, [&] { clickNamed(page, "signUpLink"); });
    ASSERT_TRUE(waitFor([&] { return dialogs.done(); }));
    ASSERT_EQ(dialogs.seen.size(), 1u);
    EXPECT_FALSE(dialogs.seen[0].mandatory);
    EXPECT_FALSE(dialogs.seen[0].guestOffered);
    application->setWindow(nullptr);
}

} // namespace login_manager_test
