#pragma once

// The store tile, the download tile and the new-item dot shown for real with the interface's theme and icons; at
// 72 DPI a design point is a pixel.

#include "tests/support/pointer.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"

#include <QApplication>
#include <QElapsedTimer>

#include <functional>

namespace effect_marks {

class EffectMarksTest : public test_support::ThemedWidgets
{
protected:
    void TearDown() override
    {
        test_support::moveCursorAway();
        ThemedWidgets::TearDown();
    }

    std::shared_ptr<ui::common::theme::Theme> theme() const { return application->themeManager()->currentTheme(); }

    void loadTheme(ui::common::theme::StandardTheme which)
    {
        application->themeManager()->load(ui::common::theme::standardThemePath(which));
        settle();
    }

    void paintThemeGround(QWidget& host) const
    {
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, theme()->backgroundMiddle());
        host.setPalette(palette);
        host.setAutoFillBackground(true);
    }
};

} // namespace effect_marks
