#pragma once

// Pictures of the login dialog in each of its states and in both themes, for a person to look at; the entry's DPI
// sets the scale (100 % at 72, 200 % at 144).

#include "tests/support/pictures.h"
#include "tests/ui/dialogs/login/login_fixture.h"
#include "tests/ui/legibility.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"

namespace login_test {

class LoginPictures : public LoginTest
{
protected:
    // The scale goes only into the picture names and changes nothing in the drawing.
    void keepSheet(QString const& scale)
    {
        for (auto const& theme : test_support::standardThemes()) {
            SCOPED_TRACE(theme.name);
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            QApplication::processEvents();
            LoginDialog dialog(service, services, false);
            auto const keep = [&](char const* state) {
                // Error texts change the size the dialog asks for, so it is fitted anew before
                // each picture, though never below its minimum.
                dialog.resize(dialog.sizeForPresenter().expandedTo(dialog.minimumSize()));
                QApplication::processEvents();
                advance(1000);
                QApplication::processEvents();
                test_support::keepPicture(
                    dialog_test::picture(dialog),
                    QStringLiteral("login_%1_%2_%3").arg(QLatin1String(state), QLatin1String(theme.name), scale));
            };
            dialog.show();
            keep("empty");
            userName(dialog)->clear();
            type(userName(dialog), QStringLiteral("anna@example.com"));
            type(password(dialog), QStringLiteral("pw"));
            keep("filled");

            auto const fail = [&](QJsonObject rule, char const* state) {
                rule["command"] = "authorize";
                server.setScript(QJsonArray{rule});
                // The keystroke also takes away the previous error, so the wait below can only end
                // on the panel of this attempt.
                type(password(dialog), QStringLiteral("x"));
                click(loginButton(dialog));
                ASSERT_TRUE(waitUntil([&] { return errorPanel(dialog)->isVisibleTo(&dialog); }, 20000));
                keep(state);
            };
            fail({{"result", QJsonObject{{"status", "access_denied"}}}}, "wrong_password");
            fail({{"result", QJsonObject{{"status", "error_token"}}}}, "expired");
            fail({{"reset", true}}, "no_answer");
            fail({{"result", QJsonObject{{"status", "not_authorized"}}}}, "server_error");

            // The half-second delay keeps the answer pending while the picture of the frozen form
            // is taken.
            server.setScript(QJsonArray{QJsonObject{
                {"command", "authorize"}, {"delay", 0.5}, {"result", QJsonObject{{"status", "access_denied"}}}}});
            type(password(dialog), QStringLiteral("x"));
            click(loginButton(dialog));
            keep("signing_in");
            // The button comes back once the refusal has arrived, so no sign-in is still running
            // when the next theme starts.
            ASSERT_TRUE(waitUntil([&] { return loginButton(dialog)->isEnabled(); }, 20000));
            dialog.hide();
        }
    }
};

} // namespace login_test
