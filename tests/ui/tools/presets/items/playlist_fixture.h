/*
 * Builds a playlist view over a layer and reads its rows back by on-screen position, so tests can
 * compare what is displayed with the playlist's own order. The id list and the lookup by id both
 * rest on one sorted scan of visible rows, so after rows come or go, call relayout before reading
 * the order.
 */
#pragma once

// The playlist view and its rows over the playlist of a real layer.

#include "libcore/video/source/info/blank_info.h"
#include "tests/ui/tools/presets/items/items_fixture.h"
#include "ui/tools/presets/video_playlist.h"
#include "ui/tools/presets/video_playlist_item.h"
#include "tests/support/ui_services.h"

#include <QLayout>

#include <algorithm>

namespace items_test {

using ui::tools::presets::VideoPlaylist;
using ui::tools::presets::VideoPlaylistConfig;
using ui::tools::presets::VideoPlaylistItem;

class PlaylistTest : public ItemsTest
{
protected:
    // Gives rows the left indent and the menu button, but no properties button; settingsLook gives
    // the reverse.
    static VideoPlaylistConfig presetsLook() { return VideoPlaylistConfig{true, true, false}; }
    static VideoPlaylistConfig settingsLook() { return VideoPlaylistConfig{false, false, true}; }

    VideoPlaylist* viewOf(LayerPtr const& layer, VideoPlaylistConfig const& config = presetsLook())
    {
        return showAlone(std::make_unique<VideoPlaylist>(&root->facades, layerIdOf(layer), config, test_support::uiServices()), 420);
    }

    // The rows from top to bottom.
    static std::vector<VideoPlaylistItem*> rows(QWidget* view)
    {
        std::vector<VideoPlaylistItem*> found;
        // The search is recursive and also returns hidden rows, which must not count as listed.
        for (VideoPlaylistItem* const row : view->findChildren<VideoPlaylistItem*>())
            if (row->isVisible())
                found.push_back(row);
        // Child order need not match screen order, so tops are compared in the view's coordinates,
        // whatever each row's parent.
        std::sort(found.begin(), found.end(), [view](QWidget* a, QWidget* b) {
            return a->mapTo(view, QPoint()).y() < b->mapTo(view, QPoint()).y();
        });
        return found;
    }

    static std::vector<int> rowIds(QWidget* view)
    {
        std::vector<int> ids;
        for (VideoPlaylistItem* const row : rows(view))
            ids.push_back(row->itemId());
        return ids;
    }

    // Null when no visible row has the id.
    static VideoPlaylistItem* rowOf(QWidget* view, int itemId)
    {
        for (VideoPlaylistItem* const row : rows(view))
            if (row->itemId() == itemId)
                return row;
        return nullptr;
    }

    // Lets the rows settle into the container's places.
    void relayout(QWidget* view)
    {
        // Pending changes go first, so that the size hint read next reflects the current rows.
        settle();
        view->resize(view->width(), view->sizeHint().height());
        settle();
    }
};

} // namespace items_test
