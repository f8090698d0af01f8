#pragma once

// Pictures of both layouts at their minimum size on the first start, with the empty-scene prompt on the scenes page,
// and of the prompt alone, in both themes; the scale is the entry's (QT_FONT_DPI).

#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/main/layouts/layouts_fixture.h"
#include "ui/common/contrast.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/main/content_widget.h"
#include "ui/main/empty_video_preset.h"
#include "ui/main/left_panel.h"
#include "ui/main/scenes_widget.h"
#include "tests/support/ui_services.h"

#include <QImage>

namespace layout_pictures {

class LayoutPictures : public layouts_fixture::LayoutsTest
{
protected:
    void keepAll(QString const& scale)
    {
        for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
            SCOPED_TRACE(theme.toStdString());
            test_support::useTheme(*application, theme);
            QString const tag = theme + QLatin1Char('_') + scale;
            {
                ui::main::ContentWidget regular(ui::main::ContentLayout::regular, core(), test_support::uiServices());
                regular.resize(regular.minimumSize());
                regular.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&regular));
                settle(100);
                auto* const prompt =
                    qobject_cast<ui::main::EmptyVideoPreset*>(regular.leftPanel()->scenesWidget()->sceneWidget());
                ASSERT_NE(prompt, nullptr) << "the first scene has no source yet";
                EXPECT_TRUE(prompt->isVisible());
                // The keyboard focus waits there for the window to become active.
                EXPECT_EQ(regular.focusWidget(), prompt->templateButton());
                test_support::keepWidgetPicture(regular, QStringLiteral("regular_first_start_") + tag);
                test_support::keepWidgetPicture(*prompt, QStringLiteral("empty_scene_prompt_") + tag);
                // The star reads on the accent fill: it is drawn in the colour of icons on the accent, not in the
                // plain icon colour, which is dark grey on the blue fill in the day theme.
                auto* const star = prompt->templateButton()->findChild<ui::controls::SvgIconWidget*>();
                ASSERT_NE(star, nullptr);
                test_support::Reading const reading =
                    test_support::readWidget(test_support::widgetPicture(*prompt), prompt, star);
                EXPECT_GE(reading.ratio, ui::common::iconContrast) << reading;
            }
            {
                ui::main::ContentWidget lite(ui::main::ContentLayout::lite, core(), test_support::uiServices());
                lite.resize(lite.minimumSizeHint().expandedTo(lite.minimumSize()));
                lite.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&lite));
                settle(100);
                test_support::keepWidgetPicture(lite, QStringLiteral("lite_first_start_") + tag);
            }
            settle();
        }
    }
};

} // namespace layout_pictures
