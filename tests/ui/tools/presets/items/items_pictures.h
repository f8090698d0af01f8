/*
 * Renders rows to pictures: one set of layers and objects is made in the fixture's box, then every
 * picture builds a new row widget, points it at its layer or object by facade ID, lays it out,
 * places the pointer and keeps the grab. The engine content is shared by all themes, while a row
 * lives for a single picture. Nothing is compared with a reference; the assertions only guard the
 * set-up.
 */
#pragma once

// Pictures of the rows for a person to look at, in both built-in themes: a layer row of each kind, selected,
// hovered and with its playlist open, and object rows plain, hidden, selected and hovered. The 100 % and 200 %
// sheets are two entries of the folder's program, each with its QT_FONT_DPI.

#include "tests/support/pictures.h"
#include "tests/ui/tools/presets/items/playlist_fixture.h"
#include "ui/common/types/dpi.h"
#include "ui/tools/presets/layer_panels.h"
#include "ui/tools/presets/video_layer_item.h"
#include "ui/tools/presets/video_object_item.h"
#include "tests/support/ui_services.h"

namespace items_test {

using ui::tools::presets::VideoLayerItem;
using ui::tools::presets::VideoLayerState;
using ui::tools::presets::VideoObjectItem;

class ItemsPictures : public PlaylistTest
{
protected:
    // The scale only becomes the end of the picture names and changes no size, so it has to match
    // the DPI the program runs at. A failed assertion in the set-up returns from here before any
    // picture is kept.
    void drawAll(char const* scale)
    {
        LayerPtr const picture = newLayer();
        ASSERT_TRUE(show(*picture->player(), make<info::ImageInfo>(writeImage())));
        LayerPtr const movie = newLayer();
        ASSERT_TRUE(show(*movie->player(), make<info::MovieInfo>(writeMovie(125))));
        // Paused before the position is set, so that it does not run on between the pictures of
        // one theme and the next.
        movie->player()->pause();
        movie->player()->setPlaybackPosition(0.5f);
        LayerPtr const document = newLayer();
        ASSERT_TRUE(show(*document->player(), make<info::PdfInfo>(writePdf(10))));
        LayerPtr const list = newLayer();
        showColour(*list->player(), Seconds(30));
        pushColours(*list->player(), 2);
        list->setAsPlaylist(true);
        LayerPtr const hidden = newLayer();
        showColour(*hidden->player(), Seconds(30), Qt::green);
        hidden->setHidden(true);
        // Never given a source, unlike the layers above.
        LayerPtr const empty = newLayer();
        ObjectPtr const text = createObject(core::video::IObjectItem::Type::Text);
        ObjectPtr const titles = createObject(core::video::IObjectItem::Type::Title);
        ObjectPtr const draw = createObject(core::video::IObjectItem::Type::Draw);
        settle();

        for (auto const& theme : test_support::standardThemes()) {
            loadTheme(theme);
            // Image row, scale "100": "layer_image" + "_" + theme name + "_100". The theme keeps
            // the names of one pass from colliding with those of the next.
            QString const suffix = QStringLiteral("_%1_%2").arg(QLatin1String(theme.name), QLatin1String(scale));
            keepLayer(picture, VideoLayerState::NotSelected, false, QStringLiteral("layer_image") + suffix);
            keepLayer(picture, VideoLayerState::SelectedLive, false, QStringLiteral("layer_image_selected") + suffix);
            keepLayer(picture, VideoLayerState::NotSelected, true, QStringLiteral("layer_image_hover") + suffix);
            keepLayer(movie, VideoLayerState::NotSelected, false, QStringLiteral("layer_movie") + suffix);
            keepLayer(movie, VideoLayerState::SelectedNotLive, true, QStringLiteral("layer_movie_hover") + suffix);
            keepLayer(document, VideoLayerState::NotSelected, false, QStringLiteral("layer_pdf") + suffix);
            keepLayer(document, VideoLayerState::NotSelected, true, QStringLiteral("layer_pdf_hover") + suffix);
            keepLayer(list, VideoLayerState::NotSelected, false, QStringLiteral("layer_playlist") + suffix);
            keepLayer(list, VideoLayerState::SelectedLive, true, QStringLiteral("layer_playlist_hover") + suffix);
            keepLayer(hidden, VideoLayerState::NotSelected, false, QStringLiteral("layer_hidden") + suffix);
            keepLayer(empty, VideoLayerState::NotSelected, false, QStringLiteral("layer_empty") + suffix);
            keepExpandedPlaylist(list, QStringLiteral("layer_playlist_expanded") + suffix);

            keepObject(text, false, false, QStringLiteral("object_text") + suffix);
            keepObject(text, true, false, QStringLiteral("object_text_selected") + suffix);
            keepObject(text, false, true, QStringLiteral("object_text_hover") + suffix);
            keepObject(titles, false, true, QStringLiteral("object_titles_hover") + suffix);
            // Hidden for this one picture and shown again after it, so each theme starts from the
            // same state.
            draw->setVisible(false);
            keepObject(draw, false, false, QStringLiteral("object_draw_hidden") + suffix);
            draw->setVisible(true);
        }
        test_support::moveCursorAway();
    }

    // Sized twice because the height hint can change once the row is shown and its events have
    // run. The width stays 420 design points, which is 420 pixels at 72 DPI. The row remains the
    // caller's.
    QWidget* rowHost(QWidget* row)
    {
        row->resize(int(420_dpx), row->sizeHint().height());
        row->move(40, 40);
        showTopLevel(row);
        settle();
        row->resize(int(420_dpx), row->sizeHint().height());
        settle();
        return row;
    }

    // The state is set before the row is shown, the pointer moved only after, since hovering needs
    // a window on screen.
    void keepLayer(LayerPtr const& layer, VideoLayerState state, bool hovered, QString const& name)
    {
        VideoLayerItem row(&root->facades, test_support::uiServices());
        row.setScene(box->id());
        row.setLayer(layerIdOf(layer));
        row.setState(state);
        rowHost(&row);
        if (hovered) {
            // Only direct children are searched, so a button nested deeper, such as one inside a
            // panel, is not taken for the body.
            auto* const body = row.findChild<ui::controls::BaseButton*>(QString(), Qt::FindDirectChildrenOnly);
            test_support::moveCursorTo(body, QPoint(body->width() / 2, 4));
        } else {
            // A pointer left over the row by an earlier picture would draw it hovered.
            test_support::moveCursorAway();
        }
        settle();
        // A playlist layer opens when it is made one; these pictures show it closed.
        if (auto* const panel = row.findChild<ui::tools::presets::PlaylistLayerPanel*>())
            panel->setExpanded(false);
        settle();
        // Closing the panel changes the height hint, so the height is taken again before the grab.
        row.resize(int(420_dpx), row.sizeHint().height());
        settle();
        test_support::keepPicture(test_support::widgetPicture(row), name);
    }

    // The playlist open under its row, its second item hovered.
    void keepExpandedPlaylist(LayerPtr const& layer, QString const& name)
    {
        VideoLayerItem row(&root->facades, test_support::uiServices());
        row.setScene(box->id());
        row.setLayer(layerIdOf(layer));
        row.setState(VideoLayerState::SelectedLive);
        rowHost(&row);
        auto* const panel = row.findChild<ui::tools::presets::PlaylistLayerPanel*>();
        // Leaves only this method: the object pictures that follow are still made.
        ASSERT_NE(panel, nullptr) << name.toStdString();
        panel->setExpanded(true);
        settle();
        // The open list needs more height than the row was first given.
        row.resize(int(420_dpx), row.sizeHint().height());
        settle();
        std::vector<VideoPlaylistItem*> const items = rows(&row);
        // With fewer than two rows the picture is still kept, just without a hovered item.
        if (items.size() > 1)
            test_support::moveCursorTo(items[1], QPoint(items[1]->width() / 3, 6));
        settle();
        test_support::keepPicture(test_support::widgetPicture(row), name);
        // Later rows open at the same place on screen and would otherwise start under the pointer.
        test_support::moveCursorAway();
    }

    // Here the pointer goes to the row itself, a third along and halfway down: x is 140 when the
    // row is 420 wide.
    void keepObject(ObjectPtr const& object, bool selected, bool hovered, QString const& name)
    {
        VideoObjectItem row(&root->facades);
        row.setScene(box->id());
        row.setObject(objectIdOf(object));
        row.setSelected(selected);
        rowHost(&row);
        if (hovered)
            test_support::moveCursorTo(&row, QPoint(row.width() / 3, row.height() / 2));
        else
            test_support::moveCursorAway();
        settle();
        test_support::keepPicture(test_support::widgetPicture(row), name);
    }
};

} // namespace items_test
