/*
 * Puts the list, or the settings panel around it, into one state after another through the player
 * and the pointer, and saves a picture of each. The drawing routines share the fixture's host
 * window: keep and keepWithMenu take whatever it holds, so it must exist before they are called,
 * and it is dropped after each pass. The player lives on between passes, so what one pass sets in
 * it reaches the next unless it is undone. The theme is loaded before each window is built.
 */
#pragma once

// Pictures of the background-music list for a person to look at, in both built-in themes and both row colours:
// empty, with rows, a row playing (dot, slider, time), the pointer over a row, the add menu and the link dialog.
// The 100 % and 200 % sheets are two entries of the folder's program.

#include "tests/support/pictures.h"
#include "tests/ui/tools/audio/playlist/playlist_fixture.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"

#include "ui/tools/audio/new_url_dialog.h"
#include "ui/tools/audio/playlist_settings.h"
#include <QPainter>

namespace audio_playlist_test {

class PlaylistPictures : public PlaylistPanelTest
{
protected:
    // Gives twelve pictures for each theme: five in each of the two row colours, then the menu and
    // the dialog once. The scale only goes into the file names and changes nothing in the drawing.
    // A failed ASSERT leaves the routine at once, without the remaining pictures.
    void drawAll(char const* scale)
    {
        QStringList const paths = tones();
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle(50);
            for (Playlist::BackgroundStyle const style : {Playlist::LightBackground, Playlist::ControlsBackground}) {
                QString const suffix =
                    QStringLiteral("_%1_%2_%3")
                        .arg(QLatin1String(style == Playlist::LightBackground ? "light" : "controls"),
                             QLatin1String(theme.name), QLatin1String(scale));
                // Clears what the pass before left in the player, or the empty picture would show
                // its four rows.
                player().removeAll();
                settle(50);
                Playlist* list = show(style, nullptr, int(320_dpx), int(200_dpy));
                // Has to follow show, as the host of the pass before is gone and the new one needs
                // the colour again.
                paintGround();
                keep(QStringLiteral("audio_playlist_empty") + suffix);

                player().addFiles(paths);
                player().addLink(QStringLiteral("http://127.0.0.1:8000/a-rather-long-radio-stream-address/live.mp3"));
                // Three tones and one link make the four rows; the wait lets events run until the
                // list has caught up with the player.
                ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return rows(list).size() == 4; }));
                settle(50);
                keep(QStringLiteral("audio_playlist_rows") + suffix);

                player().playItem(idOf("tone-660"));
                ASSERT_TRUE(
                    test_support::eventuallyRunningEvents([&] { return rowOf(list, "tone-660")->isSelected(); }));
                // A few position reports, so that the time shows.
                QTest::qWait(450);
                settle();
                keep(QStringLiteral("audio_playlist_playing") + suffix);

                hover(rowOf(list, "tone-660"));
                keep(QStringLiteral("audio_playlist_playing_hover") + suffix);
                hover(rowOf(list, "tone-880"));
                keep(QStringLiteral("audio_playlist_hover") + suffix);
                player().pause();

                // The menu and the dialog are taken in one row colour only.
                if (style == Playlist::LightBackground) {
                    chooseFromAddMenu(list, QString(), [&](QMenu* menu) {
                        keepWithMenu(menu, QStringLiteral("audio_playlist_add_menu") + suffix);
                    });
                    // Lives on the stack with the host as parent, so it must be gone before
                    // host.reset(), which deletes the host's children.
                    ui::tools::audio::NewUrlDialog dialog(&player(), host.get());
                    dialog.show();
                    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
                    settle(50);
                    test_support::keepWidgetPicture(dialog, QStringLiteral("audio_playlist_link_dialog") + suffix);
                    dialog.close();
                }
                // Takes the pointer off the rows, so that the next pass does not begin with one
                // hovered.
                test_support::runXdotool({"mousemove", "0", "0"});
                host.reset();
                settle();
            }
        }
    }

    // The player's tool panel: its list with the current item, the equaliser rows with one checked, the repeat and
    // shuffle buttons on, and each of its two menus open.
    void drawSettings(char const* scale)
    {
        QStringList const paths = tones();
        player().addFiles(paths);
        // Holds 8 already, so choosing preset 8 below checks an existing row and does not add a
        // fourth.
        player().setEqualizerRows({1, 8, 17});
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle(50);
            QString const suffix = QStringLiteral("_%1_%2").arg(QLatin1String(theme.name), QLatin1String(scale));
            host = std::make_unique<QWidget>();
            host->setGeometry(120, 40, int(320_dpx), int(520_dpy));
            auto* const layout = new QVBoxLayout(host.get());
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(new ui::tools::audio::PlaylistSettings(core(), host.get()));
            host->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get()));
            settle(50);
            keep(QStringLiteral("audio_playlist_settings") + suffix);

            player().playItem(idOf("tone-660"));
            player().stepLooping();
            player().setShuffled(true);
            player().setEqualizer(8);
            QTest::qWait(450);
            settle();
            keep(QStringLiteral("audio_playlist_settings_playing") + suffix);
            for (char const* menu : {"audioPlaylistMore", "audioPlaylistRemove"}) {
                chooseFromMenu(host->findChild<QWidget*>(QString::fromLatin1(menu)), QString(), [&](QMenu* open) {
                    keepWithMenu(open, QStringLiteral("audio_playlist_settings_%1").arg(QLatin1String(menu)) + suffix);
                });
            }
            player().pause();
            player().setShuffled(false);
            // Looping is only stepped here, so it goes round until Once is back; the next theme's
            // first picture then starts without repeat, shuffle or equaliser.
            while (player().looping() != AudioPlayer::Looping::Once)
                player().stepLooping();
            player().setEqualizer(0);
            test_support::runXdotool({"mousemove", "0", "0"});
            host.reset();
            settle();
        }
    }

    void paintGround()
    {
        // The colour comes from the theme loaded last, and Qt fills the widget with the palette's
        // Window colour only where auto fill is on or the widget is a window.
        QPalette palette = host->palette();
        palette.setColor(QPalette::Window, application->themeManager()->currentTheme()->backgroundMiddle());
        host->setPalette(palette);
        host->setAutoFillBackground(true);
        settle();
    }

    void keep(QString const& name) { test_support::keepWidgetPicture(*host, name); }

    // The window with the open menu drawn where it stands on the screen.
    void keepWithMenu(QMenu* menu, QString const& name)
    {
        // A menu is a window of its own and is missing from a grab of the host, so both are
        // grabbed and joined by their global positions. A host at (120, 40) of 320 x 520 and a
        // menu at (400, 500) of 150 x 100 give a sheet of 430 x 560 with the menu at (280, 460);
        // at a pixel ratio of 2 the image has 860 x 1120 pixels.
        QRect const hostRect(host->mapToGlobal(QPoint()), host->size());
        QRect const menuRect(menu->mapToGlobal(QPoint()), menu->size());
        QRect const both = hostRect.united(menuRect);
        QImage sheet(both.size() * host->devicePixelRatioF(), QImage::Format_ARGB32);
        // Set before the painter starts, so that it works in the same logical units as the
        // rectangles.
        sheet.setDevicePixelRatio(host->devicePixelRatioF());
        // A new QImage holds undefined pixels, which would show where neither window reaches.
        sheet.fill(Qt::transparent);
        QPainter painter(&sheet);
        painter.drawPixmap(hostRect.topLeft() - both.topLeft(), host->grab());
        // Drawn second, so that the menu covers the host where they overlap.
        painter.drawPixmap(menuRect.topLeft() - both.topLeft(), menu->grab());
        painter.end();
        test_support::keepPicture(sheet, name);
    }
};

} // namespace audio_playlist_test
