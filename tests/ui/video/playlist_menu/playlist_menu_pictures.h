/*
 * For every standard theme, loads it, lets the interface settle and draws the menu of one colour
 * item and of one image item. Both items go into the same playlist, the one of the first layer in
 * slot 0, which is emptied before each use. Opening a menu blocks until it closes, so the pictures
 * are taken in the callback that whileOpen runs inside the menu's own loop. The theme's name and
 * the scale end up in the picture names, which keeps the sheets apart.
 */
#pragma once

// Pictures of the playlist item menu and its submenus in both built-in themes, for a person to look at; the 100 %
// and 200 % sheets are two entries of the folder's program, each with its QT_FONT_DPI.

#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/image_info.h"
#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/video/playlist_menu/playlist_menu_fixture.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/video/playlist/menu.h"

namespace playlist_menu_pictures {

using namespace playlist_menu_test;
namespace info = core::video::source::info;

class PlaylistMenuPictures : public PlaylistMenuTest
{
protected:
    // The scale is only a label for the picture names; nothing here changes the scaling, so it has
    // to agree with the QT_FONT_DPI the program was started with.
    void drawAll(char const* scale)
    {
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle();
            QString const tag = QStringLiteral("%1_%2").arg(QLatin1String(theme.name), QLatin1String(scale));
            drawColourMenu(tag);
            drawImageMenu(tag);
        }
    }

    static void keep(QMenu* menu, QString const& name)
    {
        // Events keep running during the wait, so pending paints of the popup are done before it
        // is grabbed.
        QTest::qWait(250);
        test_support::keepWidgetPicture(*menu, name);
    }

    // A Teal colour item: the main menu with its swatch, the colour list and the playlist's durations.
    void drawColourMenu(QString const& tag)
    {
        auto const playlist = playlistOf(layerOf(0));
        playlist->clear();
        playlist->setCommonDuration(std::chrono::seconds(10));
        playlist->pushSources({QSharedPointer<info::BlankInfo>::create(QColor(65, 137, 132))});
        // The item is read back from the playlist because nameOf finds it by comparing pointers
        // with what the playlists hold.
        auto const item = playlist->item(playlist->orderedIdentifiers().front());
        EXPECT_TRUE(whileOpen(
            [&](QMenu* menu) {
                keep(menu, QStringLiteral("playlist_item_menu_colour_") + tag);
                if (QMenu* const colours = openSubmenu(menu, QStringLiteral("Color Source"))) {
                    keep(colours, QStringLiteral("playlist_item_menu_colours_") + tag);
                    // Left closes the colour list and gives the keys back to the main menu, where
                    // the next openSubmenu looks for its entry.
                    QTest::keyClick(colours, Qt::Key_Left);
                }
                if (QMenu* const durations = openSubmenu(menu, QStringLiteral("Items Duration")))
                    keep(durations, QStringLiteral("playlist_item_menu_durations_") + tag);
            },
            [&] { execMenu(item, QPoint(100, 100)); }));
    }

    void drawImageMenu(QString const& tag)
    {
        auto const playlist = playlistOf(layerOf(0));
        playlist->clear();
        playlist->pushSources({QSharedPointer<info::ImageInfo>::create(QDir::homePath() + "/picture.png")});
        auto const item = playlist->item(playlist->orderedIdentifiers().front());
        EXPECT_TRUE(whileOpen([&](QMenu* menu) { keep(menu, QStringLiteral("playlist_item_menu_image_") + tag); },
                              [&] { execMenu(item, QPoint(100, 100)); }));
    }
};

} // namespace playlist_menu_pictures
