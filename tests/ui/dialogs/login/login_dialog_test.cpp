// The login dialog shown for real over a main window: success closes it, "Create one now!" closes it before asking
// for the sign-up, accepting it signs in, and the header's close button closes, quits or asks as the mandatory flag
// and the stored exit choice say.

#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "tests/ui/dialogs/login/login_fixture.h"
#include "ui/dialogs/exit_dialog.h"
#include "ui/dialogs/header.h"

#include <QSignalSpy>

namespace login_test {

using dialog_kit::buttonWithText;
using dialog_kit::shownDialog;
using dialog_test::waitFor;
using dialog_test::whileWaiting;

class LoginDialogTest : public LoginTest
{
protected:
    // Shows the dialog, runs the action once it is on screen and answers whether the dialog closed: within ten
    // seconds when it is expected to, else once the events the action left are handled. One still open is rejected
    // so that the test cannot hang.
    bool closesAfter(LoginDialog& dialog, std::function<void(LoginDialog&)> const& action, bool expected = true)
    {
        bool closed = false;
        whileWaiting([&] {
            if (!waitFor([&] { return dialog.isVisible(); })) {
                ADD_FAILURE() << "the dialog was never shown";
                return;
            }
            action(dialog);
            if (expected) {
                closed = waitFor([&] { return !dialog.isVisible(); });
            } else {
                QApplication::sendPostedEvents();
                QApplication::processEvents();
                closed = !dialog.isVisible();
            }
            if (!closed)
                dialog.reject();
        });
        dialog.showDialog(-1);
        return closed;
    }

    static void closeByHeader(LoginDialog& dialog)
    {
        auto* const header = dialog.findChild<ui::dialogs::Header*>();
        ASSERT_NE(header, nullptr);
        emit header->closeClicked();
    }
};

// A password sign-in, by the button or by accepting the dialog, closes it once the account is signed in.
TEST_F(LoginDialogTest, SuccessClosesTheDialog)
{
    server.answer(QStringLiteral("authorize"), successWithToken(QStringLiteral("T-1")));
    LoginDialog dialog(service, services, false);
    EXPECT_TRUE(closesAfter(dialog, [this](LoginDialog& d) {
        type(userName(d), QStringLiteral("anna"));
        type(password(d), QStringLiteral("pw"));
        d.accept();
    }));
    EXPECT_TRUE(signedIn());
    EXPECT_FALSE(dialog.needShowSignUp());
}

// Accepting while a sign-in runs sends nothing more; a failure keeps the dialog open with its text.
TEST_F(LoginDialogTest, AcceptWhileSigningInDoesNothing)
{
    server.setScript(QJsonArray{
        QJsonObject{{"command", "authorize"}, {"delay", 0.5}, {"result", QJsonObject{{"status", "access_denied"}}}}});
    LoginDialog dialog(service, services, false);
    EXPECT_FALSE(closesAfter(
        dialog,
        [this](LoginDialog& d) {
            type(userName(d), QStringLiteral("anna"));
            type(password(d), QStringLiteral("pw"));
            d.accept();
            d.accept();
            ASSERT_TRUE(waitFor([&] { return errorText(d)->isVisibleTo(&d) && !errorText(d)->text().isEmpty(); }));
            EXPECT_EQ(errorText(d)->text(), kIncorrect);
        },
        false));
    EXPECT_EQ(requestsOf(QStringLiteral("authorize")), 1);
}

// "Create one now!" closes the dialog before showSignUp() is sent, and needShowSignUp() answers true afterwards.
TEST_F(LoginDialogTest, SignUpClosesFirst)
{
    LoginDialog dialog(service, services, false);
    bool visibleAtSignal = true;
    QObject::connect(&dialog, &LoginDialog::showSignUp, [&] { visibleAtSignal = dialog.isVisible(); });
    QSignalSpy signUp(&dialog, &LoginDialog::showSignUp);
    EXPECT_TRUE(closesAfter(dialog, [this](LoginDialog& d) { click(part<FlatButton>(d, "registerLink")); }));
    EXPECT_EQ(signUp.count(), 1);
    EXPECT_FALSE(visibleAtSignal);
    EXPECT_TRUE(dialog.needShowSignUp());
}

// The header's close button: a dialog that is not mandatory closes; a mandatory one asks the exit question, whose
// Cancel keeps it open and unchanged.
TEST_F(LoginDialogTest, CloseButtonClosesOrAsks)
{
    {
        LoginDialog dialog(service, services, false);
        EXPECT_TRUE(closesAfter(dialog, [](LoginDialog& d) { closeByHeader(d); }));
        EXPECT_FALSE(dialog.needShowSignUp());
    }
    LoginDialog dialog(service, services, false);
    dialog.setMandatory(true);
    bool asked = false;
    bool stillOpen = false;
    EXPECT_FALSE(closesAfter(
        dialog,
        [&](LoginDialog& d) {
            type(userName(d), QStringLiteral("anna"));
            whileWaiting([&] {
                auto* const question = [&] {
                    ui::dialogs::ExitDialog* found = nullptr;
                    waitFor([&] { return (found = shownDialog<ui::dialogs::ExitDialog>()) != nullptr; });
                    return found;
                }();
                asked = question != nullptr;
                if (question)
                    dialog_kit::click(buttonWithText(*question, QStringLiteral("Cancel")));
            });
            closeByHeader(d);
            stillOpen = d.isVisible();
        },
        false));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(userName(dialog)->text(), QStringLiteral("anna")) << "unchanged";
    EXPECT_FALSE(uiSettings->skipExitDialog());
}

// A mandatory dialog quits the application with exit code 0: at once with the stored "don't ask again", else through
// the exit question's "Exit".
TEST_F(LoginDialogTest, MandatoryCloseQuits)
{
    struct Row
    {
        char const* name;
        bool skip;
    } const rows[] = {{"stored choice", true}, {"exit question", false}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        uiSettings->setSkipExitDialog(row.skip);
        LoginDialog dialog(service, services, false);
        dialog.setMandatory(true);
        bool asked = false;
        whileWaiting([&] {
            whileWaiting([&] {
                if (!waitFor([&] { return dialog.isVisible(); }))
                    return;
                if (!row.skip) {
                    whileWaiting([&] {
                        ui::dialogs::ExitDialog* question = nullptr;
                        waitFor([&] { return (question = shownDialog<ui::dialogs::ExitDialog>()) != nullptr; });
                        asked = question != nullptr;
                        if (question)
                            dialog_kit::click(buttonWithText(*question, QStringLiteral("Exit")));
                    });
                }
                closeByHeader(dialog);
            });
            dialog.showDialog(-1);
        });
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        limit.start(10000);
        EXPECT_EQ(QCoreApplication::exec(), 0) << "the close quit the application, not the time limit";
        EXPECT_EQ(asked, !row.skip);
        EXPECT_FALSE(dialog.isVisible());
    }
}

} // namespace login_test
