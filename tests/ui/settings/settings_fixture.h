#pragma once

// The settings area's parts with a real application object for the theme and the icons, and animations on the
// test's own clock.

#include "tests/ui/themed_widgets.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/settings/tab_bar.h"
#include "ui/settings/tab_bar/tab_bar_header.h"
#include "ui/settings/tab_bar/tab_bar_view.h"
#include "ui/settings/view_widget.h"

#include <QLabel>
#include <QVBoxLayout>

namespace settings_fixture {

using ui::common::theme::StandardTheme;

// A settings view with a line of text, as the real views are for the frame.
class TextView : public ui::settings::ViewWidget
{
public:
    explicit TextView(QString const& text)
    {
        auto* const layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(text, this));
        setMinimumHeight(200);
    }
};

// A frame holding a text view, as a page builder makes one.
inline ui::settings::tab_bar::View* framedTextView(QString const& title, bool scrollable = true)
{
    auto* const view = new ui::settings::tab_bar::View(scrollable);
    view->header()->setText(title);
    view->setWidget(new TextView(title + QStringLiteral(" content")));
    return view;
}

class SettingsWidgets : public test_support::ThemedWidgets
{
protected:
    void loadTheme(StandardTheme theme)
    {
        application->themeManager()->load(ui::common::theme::standardThemePath(theme));
        ASSERT_EQ(themeName(), ui::common::theme::standardThemeName(theme));
    }

    QString themeName() const { return application->themeManager()->currentTheme()->name(); }

    std::shared_ptr<ui::common::theme::Theme> theme() const { return application->themeManager()->currentTheme(); }
};

} // namespace settings_fixture
