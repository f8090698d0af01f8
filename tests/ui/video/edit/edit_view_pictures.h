/*
 * Opens one scene for editing, then for each theme shows the renderer and the backdrop in turn and
 * keeps a picture of each. Each widget lives in its own block, so it is built after the theme has
 * been switched and is gone before the next one is made. The scale text goes only into the picture
 * names, while the widget sizes pass through considerDpi.
 */
#pragma once

// Pictures of the edit view in both themes at the entry's scale (QT_FONT_DPI): the regular layout's renderer on
// the theme's dark ground, and the compact layout's backdrop with its card.

#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/video/edit/edit_fixture.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/helpers/dpi.h"
#include "ui/video/edit_box.h"
#include "ui/video/edit_box_controls.h"
#include "ui/video/edit_box_renderer.h"
#include "tests/support/ui_services.h"

namespace edit_pictures {

class EditViewPictures : public edit_fixture::EditViewTest
{
protected:
    // A failed ASSERT returns from this method at once, so a window that is never exposed also
    // costs the pictures after it.
    void keepAll(QString const& scale)
    {
        editedSceneWithQuarterLayer();
        for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
            SCOPED_TRACE(theme.toStdString());
            test_support::useTheme(*application, theme);
            QString const tag = theme + QLatin1Char('_') + scale;
            {
                ui::video::EditBoxRenderer renderer(core(), -1, test_support::uiServices());
                // The colour is read from the current theme, so this must come after useTheme.
                renderer.setBackgroundColor(application->themeManager()->currentTheme()->backgroundDark());
                renderer.resize(ui::helpers::considerDpi(QSize(640, 420)));
                renderer.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&renderer));
                settle(300);
                test_support::keepWidgetPicture(renderer, QStringLiteral("edit_renderer_") + tag);
            }
            {
                ui::video::EditBox backdrop(core(), test_support::uiServices());
                backdrop.resize(ui::helpers::considerDpi(QSize(700, 460)));
                backdrop.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
                settle(300);
                test_support::keepWidgetPicture(backdrop, QStringLiteral("edit_backdrop_") + tag);
            }
        }
    }
};

} // namespace edit_pictures
