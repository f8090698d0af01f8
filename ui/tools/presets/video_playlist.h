#pragma once

#include "ui/services.h"

#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::tools::presets {

// How a host wants the playlist view and its rows to look.
struct VideoPlaylistConfig
{
    // Rows and the add button start further right, and the active row carries a dot.
    bool indented = false;
    // Every row has the button that opens the item's menu.
    bool showMenuButton = false;
    // Every row has the button that opens the layer's source properties.
    bool showPropertiesButton = false;
};

// The list of one layer's playlist, one row per item in the playlist's order, with "Add Source" under the rows. The
// layer is named by the layers facade's ID: the view follows the facade's reports of that layer's playlist and turns
// what the user does on the rows into the facade's playlist commands; rows move only when the playlist reports the
// new order.
class VideoPlaylist : public QWidget
{
    Q_OBJECT

public:
    // The facades outlive the view; a view without them, or for a layer gone, shows only "Add Source".
    VideoPlaylist(core::facade::Facades* core, int layerId, VideoPlaylistConfig const& config, Services const& services,
                  QWidget* parent = nullptr);
    ~VideoPlaylist() override;

    int layerId() const;

signals:
    void countChanged();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::presets
