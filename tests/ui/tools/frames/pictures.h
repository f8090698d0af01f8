#pragma once

// Pictures of the tool frames' pieces in both built-in themes, for a person to look at: the tool window frame
// without and with its switch (on, and off for a disabled panel), with the pointer over its close button; the
// favourites panel empty and with two favourites; the empty-state page with a picture and a link. The 100 % and
// 200 % sheets are two entries of the folder's program.

#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/ui/legibility.h"
#include "tests/ui/tools/frames/frames_fixture.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/types/dpi.h"
#include "ui/tools/dummy.h"
#include "ui/tools/favorites_main_widget.h"
#include "ui/tools/favorites_manager.h"
#include "ui/tools/window_tool_frame.h"

namespace tool_frames_test {

class ToolFramesPictures : public ToolFramesTest
{
protected:
    void TearDown() override
    {
        test_support::moveCursorAway();
        ToolFramesTest::TearDown();
    }

    void drawAll(char const* scale)
    {
        ToolMakers makers;
        makers.add(WidgetId::textTool, QColor(0x2e, 0x7d, 0x32), int(60_dpy));
        makers.add(WidgetId::drawTool, QColor(0x15, 0x65, 0xc0), int(90_dpy));
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle();
            QString const suffix = QStringLiteral("_%1_%2").arg(QLatin1String(theme.name), QLatin1String(scale));

            for (int const kind : {0, 1, 2}) {
                bool const withSwitch = kind > 0;
                auto* const panel = new ToolBody(QColor(0x60, 0x60, 0x60), int(160_dpy), QStringLiteral("panel"));
                panel->setEnabled(kind != 2);
                ui::tools::WindowToolFrame frame(withSwitch, nullptr);
                frame.setContent(panel);
                frame.setFixedWidth(int(300_dpx));
                frame.setTitle(withSwitch ? QStringLiteral("Text") : QStringLiteral("Time"));
                // As the lite layout shows it where the screen has the room: the panel at the height it asks for.
                frame.setPanelHeight(frame.preferredPanelHeight());
                frame.adjustSize();
                frame.move(40, 40);
                showTopLevel(&frame);
                settle();
                QString const name = kind == 0   ? QStringLiteral("plain")
                                     : kind == 1 ? QStringLiteral("switch_on")
                                                 : QStringLiteral("switch_off");
                keep(frame, QStringLiteral("tool_frame_%1").arg(name) + suffix);
                if (kind == 0) {
                    test_support::moveCursorTo(frame.findChild<QWidget*>(QStringLiteral("toolFrameCloseButton")));
                    settle();
                    keep(frame, QStringLiteral("tool_frame_close_hover") + suffix);
                    test_support::moveCursorAway();
                }
            }

            {
                ui::tools::FavoritesMainWidget view(nullptr);
                ui::tools::FavoritesManager manager(nullptr, &view);
                view.resize(int(300_dpx), int(360_dpy));
                view.move(40, 40);
                showTopLevel(&view);
                settle();
                keep(view, QStringLiteral("favorites_empty") + suffix);
                manager.onWidgetFavouriteStatusChanged(WidgetId::textTool, true);
                manager.onWidgetFavouriteStatusChanged(WidgetId::drawTool, true);
                settle();
                keep(view, QStringLiteral("favorites_two") + suffix);
            }

            {
                ui::tools::Dummy dummy;
                dummy.setSVGImage(QStringLiteral("tools/favorites/empty_favorites_96_96"));
                dummy.setTitle(QStringLiteral("No sources yet"));
                dummy.setSubtitle(QStringLiteral("Add a camera or a picture. <a href=\"https://example.org/help\">"
                                                 "How to add a source</a>"));
                dummy.resize(int(300_dpx), int(300_dpy));
                // On the ground of the panel it stands in for.
                QPalette palette = dummy.palette();
                palette.setColor(QPalette::Window, application->themeManager()->currentTheme()->backgroundLight());
                dummy.setPalette(palette);
                dummy.setAutoFillBackground(true);
                dummy.move(40, 40);
                showTopLevel(&dummy);
                settle();
                keep(dummy, QStringLiteral("dummy_with_link") + suffix);
            }
        }
    }

    static void keep(QWidget& widget, QString const& name)
    {
        test_support::keepPicture(test_support::widgetPicture(widget), name);
    }
};

} // namespace tool_frames_test
