#pragma once

// Pictures of the colour adjustment section in both built-in themes, for a person to look at: off, on and open with
// values on the sliders and the pointer over a row, and on and folded. The 100 % and 200 % sheets are two programs.

#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/tools/color_adjust/color_adjust_fixture.h"
#include "ui/common/theme/theme_manager.h"

namespace color_adjust_test {

class ColorAdjustPictures : public ColorAdjustTest
{
protected:
    void drawAll(char const* scale)
    {
        LayerPalette values;
        values.brightness = 60;
        values.contrast = -40;
        values.saturation = 255;
        values.red = -255;
        values.blue = 120;
        showPanel();
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle(50);
            QString const suffix = QStringLiteral("_%1_%2").arg(QLatin1String(theme.name), QLatin1String(scale));
            ASSERT_FALSE(section()->haveContent());
            keep(QStringLiteral("color_adjust_off") + suffix);

            clickHeader();
            waitRolled();
            ASSERT_TRUE(bodyOpen());
            ASSERT_TRUE(layers().setPalette(layerId, values));
            settle();
            test_support::moveCursorTo(slider(2)->parentWidget(), QPoint(int(8_dpx), int(8_dpy)));
            settle(400);
            keep(QStringLiteral("color_adjust_on") + suffix);
            test_support::moveCursorAway();

            clickHeader();
            waitRolled();
            ASSERT_FALSE(bodyOpen());
            keep(QStringLiteral("color_adjust_folded") + suffix);

            // Off again for the next theme: the layer's colours go back with it.
            clickSwitch();
            waitRolled();
            ASSERT_EQ(layers().palette(layerId), LayerPalette());
        }
    }

    void keep(QString const& name) { test_support::keepPicture(test_support::widgetPicture(*panelHost), name); }
};

} // namespace color_adjust_test
