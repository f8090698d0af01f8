#pragma once

// The small widgets the tool panels share, shown for real on the offscreen screen with the interface's theme; at
// 72 DPI a design point is a pixel.

#include "tests/support/pointer.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"

#include <QApplication>
#include <QImage>

#include <cstdlib>

namespace shared_widgets {

using ui::common::State;
using ui::common::VisualState;

class SharedWidgetsTest : public test_support::ThemedWidgets
{
protected:
    void TearDown() override
    {
        test_support::moveCursorAway();
        ThemedWidgets::TearDown();
    }

    std::shared_ptr<ui::common::theme::Theme> theme() const { return application->themeManager()->currentTheme(); }

    void loadTheme(test_support::StandardThemeCase const& theme)
    {
        application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
        settle();
    }

    // Queued slots run and animations finish, as after a turn of the event loop.
    void settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
        m_now += 2000;
        stepAt(m_now);
        QApplication::processEvents();
    }

    static QImage picture(QWidget& widget) { return widget.grab().toImage(); }

    static bool near(QColor const& a, QColor const& b, int tolerance = 12)
    {
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
               std::abs(a.blue() - b.blue()) <= tolerance;
    }
};

} // namespace shared_widgets
