#pragma once

// Pictures of the hotkeys page's bottom strip (the box off and on) and of the warning icon with its balloon, in both
// built-in themes, for a person to look at. A program runs at one DPI: the 100 % and 200 % sheets are two entries.

#include "tests/ui/settings/hotkeys/hotkeys_fixture.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"

#include <QHBoxLayout>
#include <QLabel>

namespace hotkeys_test {

class HotkeysPictures : public HotkeysTest
{
protected:
    void drawAll(char const* scale)
    {
        double const factor = panel->logicalDpiY() / 72.0;
        panel->resize(QSize(480, 46) * factor);
        QWidget host;
        auto* const layout = new QHBoxLayout(&host);
        auto* const warning = new HotkeyWarning;
        layout->addWidget(new QLabel(QStringLiteral("Ctrl+Shift+O")));
        layout->addWidget(warning);
        host.resize(QSize(200, 40) * factor);
        showTopLevel(&host);
        warning->setError(SequenceOccupied);
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            panel->setColor(application->themeManager()->currentTheme()->backgroundLight());
            settle();
            auto keep = [&](QWidget& widget, char const* state) {
                settle();
                test_support::keepWidgetPicture(
                    widget, QStringLiteral("hotkeys_%1_%2_%3")
                                .arg(QLatin1String(state), QLatin1String(theme.name), QLatin1String(scale)));
            };
            for (AppShortcut shortcut : allAppShortcuts())
                manager->setGlobal(shortcut, false);
            keep(*panel, "panel_off");
            click(box);
            keep(*panel, "panel_all_global");
            keep(host, "warning");
            // Hovered: the balloon with the error's text, a window of its own.
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(warning, &enter);
            settle();
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible() && window != &host && window != panel.get())
                    keep(*window, "warning_balloon");
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(warning, &leave);
        }
    }
};

} // namespace hotkeys_test
