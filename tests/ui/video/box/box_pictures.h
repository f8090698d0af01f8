/*
 * Draws a small pattern into a temporary PNG, lets three scenes play it, then shows and
 * photographs one tile at a time, theme by theme. The scenes are set up once and serve both
 * themes, while a new tile is made for every shot.
 */
#pragma once

// Pictures of scene tiles in both themes at the entry's scale (QT_FONT_DPI): an empty slot, a scene playing a
// picture, the live scene, the edited scene, and a hovered scene, each on the panel's ground as the strip shows
// them.

#include "libcore/video/source/info/image_info.h"
#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/video/box/box_fixture.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/video/box_renderer.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace box_pictures {

class TilePictures : public box_fixture::BoxTest
{
protected:
    // The scale is only text for the pictures' names and sets no scaling here: "100" gives
    // tile_live_<theme>_100.
    void keepAll(QString const& scale)
    {
        // Stays in scope through all the shots, because its destructor deletes the folder and the
        // pattern in it.
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QImage pattern(320, 180, QImage::Format_RGB32);
        pattern.fill(QColor(40, 110, 170));
        {
            // The block ends the painting before the image is saved.
            QPainter painter(&pattern);
            painter.fillRect(0, 120, 320, 60, QColor(230, 180, 40));
            painter.setBrush(QColor(200, 60, 60));
            painter.drawEllipse(QPoint(110, 80), 40, 40);
        }
        QString const picture = folder.filePath(QStringLiteral("pattern.png"));
        ASSERT_TRUE(pattern.save(picture));

        // Slots 0 to 2 get scenes; slot 3 is left without one for the "empty" shot.
        core::video::box::IBox* const live = collection()->boxAtIndex(0);
        core::video::box::IBox* const playing = sceneAt(1);
        core::video::box::IBox* const edited = sceneAt(2);
        playing->setName(QStringLiteral("Interview"));
        edited->setName(QStringLiteral("Slides"));
        for (core::video::box::IBox* const box : {live, playing, edited}) {
            auto const layer = box->activeLayer();
            ASSERT_TRUE(layer);
            // Cleared first, so that the pattern is the only item to play.
            layer->player()->playlist()->clear();
            layer->player()->playlist()->pushSource(
                QSharedPointer<core::video::source::info::ImageInfo>::create(picture));
            layer->player()->play();
        }
        addSoundLayer(playing);
        collection()->editBoxWithID(edited->id());
        // The pictures load and fade in on the engine's threads before the scenes' previews show them.
        settle(2500);

        for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
            SCOPED_TRACE(theme.toStdString());
            test_support::useTheme(*application, theme);
            QString const tag = theme + QLatin1Char('_') + scale;
            struct Shot
            {
                char const* name;
                int slot;
                bool hovered;
            } const shots[] = {
                {"live", 0, false}, {"playing", 1, false}, {"preview", 2, false},
                {"hover", 1, true}, {"empty", 3, false},
            };
            for (Shot const& shot : shots) {
                SCOPED_TRACE(shot.name);
                ui::video::Box* const tile = showTile(shot.slot, QPoint(200, 200));
                // An empty slot has no scene and so no preview to wait for.
                if (core::video::box::IBox* const box = sceneOf(tile->renderer()->scene()))
                    ASSERT_TRUE(
                        test_support::eventuallyRunningEvents([&] { return !box->previewSize().isEmpty(); }, 8000));
                if (shot.hovered)
                    hover(tile);
                else
                    test_support::moveCursorAway();
                // Every tile opens at the same place, so a pointer left by the hover shot would
                // hover the next tile too.
                settle(400);
                tile->repaint();
                test_support::keepWidgetPicture(*tile, QStringLiteral("tile_%1_%2").arg(QLatin1String(shot.name), tag));
                // The tile goes before the next one opens on the same spot.
                tiles.clear();
                settle();
            }
        }
    }
};

} // namespace box_pictures
