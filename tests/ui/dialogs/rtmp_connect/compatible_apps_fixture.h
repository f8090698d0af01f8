#pragma once

// The compatible-applications tab as the streaming dialog holds it: below the tab page's title bar, on the dialog's
// light ground, with a real application object for the theme, against the connect page on loopback.

#include "tests/ui/connect_tab/connect_site.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/connect_tab/webkit_browser.h"
#include "ui/dialogs/header.h"
#include "ui/dialogs/rtmp_connect/compatible_apps.h"
#include "ui/helpers/dpi.h"

#include <QPalette>
#include <QSettings>
#include <QVBoxLayout>
#include <QWebView>

#include <memory>

namespace compatible_apps_fixture {

using ui::common::theme::StandardTheme;

// What the tab's browser shows; Other also while there is none.
using connect_site::Shown;

class CompatibleAppsTab : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        QSettings().remove(QStringLiteral("ui/connect_tab/strings"));
    }
    void TearDown() override
    {
        page.reset();
        QSettings().remove(QStringLiteral("ui/connect_tab/strings"));
        ThemedWidgets::TearDown();
    }

    void loadTheme(StandardTheme theme)
    {
        application->themeManager()->load(ui::common::theme::standardThemePath(theme));
        ASSERT_EQ(application->themeManager()->currentTheme()->name(), ui::common::theme::standardThemeName(theme));
    }

    // The tab page: the title bar over the tab, not yet shown.
    void makePage()
    {
        page = std::make_unique<QWidget>();
        page->resize(ui::helpers::considerDpi(QSize(560, 380)));
        page->setAutoFillBackground(true);
        QPalette palette = page->palette();
        if (auto const theme = ui::common::currentTheme())
            palette.setColor(QPalette::Window, theme->backgroundLight());
        page->setPalette(palette);
        auto* const layout = new QVBoxLayout(page.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        header = new ui::dialogs::Header(page.get());
        layout->addWidget(header);
        tab = new ui::dialogs::rtmp_connect::CompatibleApps(header);
        layout->addWidget(tab, 1);
    }

    // The browser declares no meta-object of its own: findChild would take any widget for it.
    ui::connect_tab::WebkitBrowser* browser() const
    {
        return test_support::descendantOfType<ui::connect_tab::WebkitBrowser>(tab);
    }

    Shown shown() const
    {
        ui::connect_tab::WebkitBrowser* const b = browser();
        return b ? connect_site::shownBy(*b) : Shown::Other;
    }

    bool shows(Shown what, int timeoutMs = 15000) const
    {
        return connect_site::waitUntil([&] { return shown() == what; }, timeoutMs);
    }

    std::unique_ptr<QWidget> page;
    ui::dialogs::Header* header = nullptr;
    ui::dialogs::rtmp_connect::CompatibleApps* tab = nullptr;
};

} // namespace compatible_apps_fixture
