#pragma once

// The hint bar's window, found among the top levels, and where it should stand on a screen.

#include "tests/ui/desktop/drawing/panels_fixture.h"
#include "ui/desktop/drawing/panels/tooltip_bar.h"

#include <QScreen>

namespace drawing_test {

class TooltipBarTest : public PanelsTest
{
protected:
    static QWidget* barWindow()
    {
        for (QWidget* const widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("tooltipBar"))
                return widget;
        return nullptr;
    }
    static int dpy(int points) { return points * int(QGuiApplication::primaryScreen()->logicalDotsPerInchY()) / 72; }
    // Centred across the available area, its last row 52 design points above the area's last row, less one.
    static void expectPlaced(QRect const& bar, QRect const& available)
    {
        EXPECT_EQ(bar.left(), available.left() + (available.width() - bar.width()) / 2);
        EXPECT_EQ(bar.bottom(), available.bottom() - dpy(52) - 1);
    }

    ui::desktop::TooltipBar bar;
};

} // namespace drawing_test
