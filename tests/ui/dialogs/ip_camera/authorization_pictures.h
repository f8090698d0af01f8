#pragma once

// Pictures of the login form in its states, in both built-in themes, for a person to look at. A program runs at one
// DPI: the 100 % and 200 % sheets are two entries, each with its QT_FONT_DPI.

#include "tests/ui/dialogs/ip_camera/authorization_fixture.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"

namespace authorization_test {

class AuthorizationPictures : public AuthorizationTest
{
protected:
    void drawAll(char const* scale)
    {
        // Room for the fields at the entry's scale (a design point is a pixel at 72 DPI).
        form->resize(QSize(260, 100) * (form->logicalDpiY() / 72.0));
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle();
            auto keep = [&](char const* state) {
                settle();
                test_support::keepWidgetPicture(
                    *form, QStringLiteral("authorization_%1_%2_%3")
                               .arg(QLatin1String(state), QLatin1String(theme.name), QLatin1String(scale)));
            };
            form->clear();
            form->resetFieldError();
            keep("empty");
            form->checkoutFields();
            keep("both_marked");
            typeInto(login, QStringLiteral("admin"));
            keep("login_typed");
            typeInto(password, QStringLiteral("secret"));
            keep("filled");
        }
    }
};

} // namespace authorization_test
