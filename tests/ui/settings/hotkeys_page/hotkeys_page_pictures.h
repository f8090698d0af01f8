#pragma once

// Pictures of the Hotkeys view for a person to look at, in both built-in themes: the page in its frame with the
// bottom strip, a row whose field has the focus with its hint, a row marked with the warning of a taken chord with
// its balloon, and the row of a chord that cannot be global. A program runs at one DPI: the 100 % and 200 % sheets
// are two entries.

#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/settings/hotkeys_page/hotkeys_page_fixture.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/platform/keyboard/native_keyboard_sequence_controller.h"
#include "ui/settings/hotkeys/hotkey_warning.h"

namespace hotkeys_page_test {

class HotkeysPagePictures : public HotkeysPage
{
protected:
    void drawAll(char const* scale)
    {
        page();
        double const factor = window->logicalDpiY() / 72.0;
        window->resize(QSize(520, 900) * factor);
        settle();
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle();
            auto keep = [&](QWidget& widget, char const* state) {
                settle();
                test_support::keepWidgetPicture(
                    widget, QStringLiteral("hotkeys_page_%1_%2_%3")
                                .arg(QLatin1String(state), QLatin1String(theme.name), QLatin1String(scale)));
            };
            auto balloons = [&](char const* state) {
                for (QWidget* const shown : QApplication::topLevelWidgets())
                    if (shown->isVisible() && shown != window.get())
                        keep(*shown, state);
            };
            keep(*frame, "frame");

            ShortcutEditWidget* const snapshot = row(take_snapshot);
            view->showWidgetToUser(snapshot);
            field(take_snapshot)->setFocus(Qt::MouseFocusReason);
            settle();
            keep(*snapshot, "row_focused");
            balloons("hint");

            manager->nativeSequenceController()->offerKeySequence(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
            keep(*snapshot, "row_taken_chord");
            auto* const warning = field(take_snapshot)->findChild<ui::settings::view::hotkeys::HotkeyWarning*>();
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(warning, &enter);
            settle();
            balloons("warning_balloon");
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(warning, &leave);
            other->setFocus(Qt::MouseFocusReason);
            settle();

            keep(*row(cut_to_video_box), "row_digits");
            keep(*row(cut_to_prev_next_video_box), "row_arrows");
        }
    }
};

} // namespace hotkeys_page_test
