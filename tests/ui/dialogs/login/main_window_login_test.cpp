// The main window's showLoginDialog() on the whole window over a real engine root against the web API stand-in:
// it opens the login dialog only while signed out, with the caller's mandatory flag, and the sign-in closes it.

#include "core/facade/service.h"
#include "libcore/network/timeouts.h"
#include "tests/libcore/network/web_sign_in.h"
#include "tests/support/fake_browser.h"
#include "tests/support/web_api_server.h"
#include "tests/ui/main/window/window_fixture.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/dialogs/login/login_dialog.h"

#include <QJsonObject>

namespace login_test {

class MainWindowLogin : public window_test::WindowTest
{
protected:
    void SetUp() override
    {
        core::network::setRequestTimeouts({std::chrono::milliseconds(1500), std::chrono::milliseconds(1500)});
        web_test::forgetSignIn();
        WindowTest::SetUp();
        build();
        showAndSettle();
    }

    void TearDown() override
    {
        WindowTest::TearDown();
        core::network::setRequestTimeouts(savedTimeouts);
    }

    core::facade::Service& service() { return engine->facades->service(); }

    // Opens the dialog through the window and runs the step once it is shown; answers whether one was shown and
    // whether it was mandatory. A dialog left open by the step is closed so that the test cannot hang.
    bool openedDialog(bool mandatory, std::function<void(ui::dialogs::LoginDialog&)> const& step,
                      bool* wasMandatory = nullptr)
    {
        bool shown = false;
        dialog_test::whileWaiting([&] {
            ui::dialogs::LoginDialog* dialog = nullptr;
            dialog_test::waitFor([&] {
                for (QWidget* const candidate : QApplication::allWidgets())
                    if (auto* const found = qobject_cast<ui::dialogs::LoginDialog*>(candidate);
                        found && found->isVisible())
                        dialog = found;
                return dialog != nullptr;
            });
            shown = dialog != nullptr;
            if (!dialog)
                return;
            if (wasMandatory)
                *wasMandatory = dialog->isMandatory();
            step(*dialog);
            if (!dialog_test::waitFor([&] { return !dialog->isVisible(); }))
                dialog->reject();
        });
        window->showLoginDialog(mandatory, false);
        return shown;
    }

    core::network::RequestTimeouts const savedTimeouts = core::network::requestTimeouts();
    test_support::FakeBrowser browser;
    test_support::WebApiServer server;
};

TEST_F(MainWindowLogin, OpensTheDialogOnlyWhileSignedOut)
{
    server.answer(QStringLiteral("authorize"),
                  QJsonObject{{"status", "success"}, {"data", QJsonObject{{"access_token", "T-1"}}}});
    for (bool const mandatory : {true, false}) {
        SCOPED_TRACE(mandatory);
        bool wasMandatory = !mandatory;
        EXPECT_TRUE(openedDialog(
            mandatory, [](ui::dialogs::LoginDialog& d) { d.reject(); }, &wasMandatory));
        EXPECT_EQ(wasMandatory, mandatory);
    }

    EXPECT_TRUE(openedDialog(false, [](ui::dialogs::LoginDialog& d) {
        auto* const name = d.findChild<ui::controls::LineEdit*>(QStringLiteral("userNameEdit"));
        auto* const password = d.findChild<ui::controls::LineEdit*>(QStringLiteral("passwordEdit"));
        name->setText(QStringLiteral("anna"));
        password->setText(QStringLiteral("pw"));
        emit d.findChild<ui::controls::FlatButton*>(QStringLiteral("loginButton"))->clicked(Qt::NoModifier);
    }));
    EXPECT_EQ(service().accountStatus(), core::facade::AccountStatus::SignedIn) << "the sign-in closed it";

    EXPECT_FALSE(openedDialog(false, [](ui::dialogs::LoginDialog& d) { d.reject(); })) << "signed in: no dialog";
}

} // namespace login_test
