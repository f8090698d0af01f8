#pragma once

// Pictures of the titles panel in both built-in themes, for a person to look at: without titles and with two. The
// 100 % and 200 % sheets are two programs.

#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/tools/titles/lower_third_fixture.h"
#include "ui/common/theme/theme_manager.h"

namespace lower_third_panel_test {

class LowerThirdPictures : public LowerThirdPanelTest
{
protected:
    void drawAll(char const* scale)
    {
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle(50);
            QString const suffix = QStringLiteral("_%1_%2").arg(QLatin1String(theme.name), QLatin1String(scale));
            for (int const title : objects().titleIds(objectId))
                objects().removeTitle(objectId, title);
            settle();
            showPanel();
            keep(QStringLiteral("titles_panel_empty") + suffix);
            dropPanel();

            addTitle();
            addTitle();
            showPanel();
            EXPECT_EQ(panel->editors().size(), 2);
            keep(QStringLiteral("titles_panel_two") + suffix);
            dropPanel();
        }
    }

    void keep(QString const& name) { test_support::keepPicture(test_support::widgetPicture(*host), name); }
};

} // namespace lower_third_panel_test
