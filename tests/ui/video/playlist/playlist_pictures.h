#pragma once

// Pictures of the playlist settings page and dialog in both built-in themes, for a person to look at; the 100 % and
// 200 % sheets are two entries of the folder's program, each with its QT_FONT_DPI.

#include "tests/ui/dialogs/both_themes_sheet.h"
#include "tests/ui/video/playlist/playlist_fixture.h"
#include "ui/dialogs/playlist_settings_dialog.h"
#include "ui/video/playlist_widget.h"

namespace playlist_pictures {

using namespace playlist_test;

class PlaylistPictures : public dialog_kit::BothThemesSheet<PlaylistTest>
{
protected:
    void drawAll(char const* scaleName)
    {
        inBothThemes(scaleName, [this] {
            drawPage();
            drawDialog();
        });
    }

    // The page alone, with a preset duration and with one that only the placeholder shows.
    void drawPage()
    {
        ui::video::PlaylistWidget page;
        player()->playlist()->setCommonDuration(Seconds(30));
        player()->transition().setType(core::video::transition::Type::SplitOutVertical);
        player()->transition().setDuration(std::chrono::milliseconds(1000));
        page.setLayer(layers(), layerId());
        page.show();
        QTest::qWait(600);
        settle();
        keep(page, QStringLiteral("playlist_page"));
        player()->playlist()->setCommonDuration(Seconds(90));
        settle();
        keep(page, QStringLiteral("playlist_page_placeholder"));
    }

    void drawDialog()
    {
        player()->playlist()->setCommonDuration(Seconds(20));
        ui::dialogs::PlaylistSettingsDialog dialog(&root->facades, layerId());
        runModal<ui::dialogs::PlaylistSettingsDialog>(dialog, [&](ui::dialogs::PlaylistSettingsDialog& shown) {
            QTest::qWait(600);
            keep(*shown.window(), QStringLiteral("playlist_dialog"));
            shown.reject();
        });
    }
};

} // namespace playlist_pictures
