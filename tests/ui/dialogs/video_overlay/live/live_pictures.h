#pragma once

// Pictures of the live window for a person to look at, in both built-in themes: oval with its tool bar, square, and
// with its source list open. A program runs at one DPI: the 100 % and 200 % sheets are two entries.

#include "tests/ui/dialogs/both_themes_sheet.h"
#include "tests/ui/dialogs/video_overlay/live/live_fixture.h"
#include "ui/dialogs/video_overlay/live_window.h"
#include "ui/dialogs/video_overlay/overlay_toolbar.h"
#include "ui/dialogs/video_overlay/render_settings.h"
#include "ui/dialogs/video_overlay/view_type/preset_selection_button.h"
#include "ui/dialogs/video_overlay/view_type/preset_selection_list.h"

#include <QTest>

namespace live_pictures {

using namespace live_test;
using ui::dialogs::video_overlay::LiveWindow;
using ui::dialogs::video_overlay::ViewType;

class LivePictures : public BothThemesSheet<EngineLiveTest>
{
protected:
    void drawAll(char const* scaleName)
    {
        inBothThemes(scaleName, [this] { drawWindow(); });
    }

    void drawWindow()
    {
        LiveWindow window(facades());
        window.show();
        settle();
        ASSERT_TRUE(test_support::eventuallyRunningEvents(
            [&] {
                QImage const picture = grabbed(*window.liveWidget());
                return sameColour(picture.pixel(picture.width() / 2, picture.height() / 2), blue);
            },
            10000));
        keep(window, QStringLiteral("overlay_live_oval"));
        window.renderSettings()->setViewType(ViewType::Rectangular);
        settle();
        keep(window, QStringLiteral("overlay_live_square"));
        auto* const button = window.toolbar()->sourceButton();
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        settle();
        keep(window, QStringLiteral("overlay_live_source_button_open"));
        keep(*window.toolbar()->sourceList()->window(), QStringLiteral("overlay_live_source_list"));
        window.toolbar()->closeBalloon();
        settle();
    }
};

} // namespace live_pictures
