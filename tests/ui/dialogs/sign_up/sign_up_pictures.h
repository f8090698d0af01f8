#pragma once

// Pictures of the sign-up dialog's pages and states in both themes, for a person to look at; the entry's DPI sets
// the scale (100 % at 72, 200 % at 144).

#include "tests/support/pictures.h"
#include "tests/ui/dialogs/sign_up/sign_up_fixture.h"
#include "tests/ui/legibility.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"

namespace sign_up_test {

class SignUpPicturesSheet : public SignUpTest
{
protected:
    void keepSheet(QString const& scale)
    {
        for (auto const& theme : test_support::standardThemes()) {
            SCOPED_TRACE(theme.name);
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            QApplication::processEvents();
            // A fresh engine root for each theme, signed out, so that both sheets start from the same state.
            stopAccount();
            startAccount();
            // The count of sign-up requests awaited below starts from zero for each theme.
            server.clearRequests();
            auto const keep = [&](Dialog& dialog, char const* state) {
                QApplication::processEvents();
                advance(400);
                QApplication::processEvents();
                test_support::keepPicture(
                    test_support::widgetPicture(dialog),
                    QStringLiteral("sign_up_%1_%2_%3").arg(QLatin1String(state), QLatin1String(theme.name), scale));
            };
            {
                auto dialog = makeDialog(true);
                runShown(*dialog, [&] {
                    keep(*dialog, "register_empty_guest");
                    type(edit(*dialog, "firstNameField"), QStringLiteral("Ann"));
                    type(edit(*dialog, "lastNameField"), QStringLiteral("Berg"));
                    type(edit(*dialog, "mailField"), QStringLiteral("ann@example"));
                    type(edit(*dialog, "passwordField"), QStringLiteral("pw"));
                    keep(*dialog, "register_filled_guest");

                    server.setScript(QJsonArray{QJsonObject{{"command", "signup"}, {"stall", true}}});
                    click(button(*dialog, "registerButton"));
                    keep(*dialog, "register_signing_up");
                    // A failed ASSERT leaves only this step, not keepSheet: runShown then rejects
                    // the dialog and the sheet goes on.
                    ASSERT_TRUE(waitFor([&] { return registerPage(*dialog)->isEnabled(); }));
                    keep(*dialog, "register_no_answer");

                    server.setScript(QJsonArray{
                        refusal("Enter a valid e-mail address.",
                                "This password is too short. It must contain at least 8 characters, one of them a "
                                "digit.")});
                    click(button(*dialog, "registerButton"));
                    // The stalled sign-up was request one, so this one makes two. Its arrival is
                    // awaited first, so that an enabled page then means the refusal was handled.
                    ASSERT_TRUE(waitFor([&] { return requestsOf(QStringLiteral("signup")).size() == 2; }));
                    ASSERT_TRUE(waitFor([&] { return registerPage(*dialog)->isEnabled(); }));
                    keep(*dialog, "register_field_errors");
                });
            }
            {
                auto dialog = makeDialog(false);
                // Replaces the refusal script set for the guest dialog, so that this sign-up can
                // reach the thanks page, which has id 1.
                server.setScript(QJsonArray{});
                runShown(*dialog, [&] {
                    keep(*dialog, "register_empty");
                    type(edit(*dialog, "mailField"), QStringLiteral("ann@example.com"));
                    type(edit(*dialog, "passwordField"), QStringLiteral("pw-long-enough-1"));
                    click(button(*dialog, "registerButton"));
                    ASSERT_TRUE(waitFor([&] { return pages(*dialog)->currentId() == 1; }));
                    keep(*dialog, "thanks");
                });
            }
        }
    }
};

} // namespace sign_up_test
