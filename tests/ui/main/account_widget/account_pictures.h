#pragma once

// Pictures of the account control's two faces in both themes, the button also under the pointer, for a person to
// look at; the entry's DPI sets the scale (100 % at 72, 200 % at 144).

#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/main/account_widget/account_widget_fixture.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/types/dpi.h"

namespace account_widget_test {

class AccountPicturesSheet : public AccountControl
{
protected:
    void keepSheet(QString const& scale)
    {
        script(QStringLiteral("Annabelle-Marie with a long first name"));
        for (auto const& theme : test_support::standardThemes()) {
            SCOPED_TRACE(theme.name);
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            QApplication::processEvents();
            auto const keep = [&](char const* state) {
                QApplication::processEvents();
                test_support::keepPicture(test_support::widgetPicture(*widget),
                                          QStringLiteral("account_widget_%1_%2_%3")
                                              .arg(QLatin1String(state), QLatin1String(theme.name), scale));
            };
            makeWidget();
            widget->setFixedSize(240_dpx, 54_dpy);
            keep("login");
            ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("ann@example.com")));
            ASSERT_TRUE(waitUntil([&] { return accountButton()->text().startsWith(QStringLiteral("Annabelle")); }));
            keep("signed_in");
            accountButton()->setVisualState(ui::common::VisualState::hover);
            // The colour moves over 200 ms; the picture waits for its end.
            ASSERT_TRUE(waitUntil([&] {
                return widget->grab().toImage().pixelColor(2, 2) ==
                       application->themeManager()->currentTheme()->backgroundLight();
            }));
            keep("signed_in_hover");
            ASSERT_TRUE(service->signOut());
            ASSERT_TRUE(waitUntil([&] { return service->accountStatus() == AccountStatus::SignedOut; }));
        }
    }
};

} // namespace account_widget_test
