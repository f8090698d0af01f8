#pragma once

#include <QSharedPointer>
#include <QWidget>

#include <memory>

namespace core::video::layer {
class ILayer;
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

// The list of one layer's playlist, one row per item in the playlist's order, with "Add Source" under the rows. It
// follows the engine's playlist and turns what the user does on the rows into playlist and player calls; rows move
// only when the playlist reports the new order.
class VideoPlaylist : public QWidget
{
    Q_OBJECT

public:
    VideoPlaylist(QSharedPointer<core::video::layer::ILayer> layer, VideoPlaylistConfig const& config,
                  QWidget* parent = nullptr);
    ~VideoPlaylist() override;

    QSharedPointer<core::video::layer::ILayer> layer() const;

signals:
    void countChanged();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::presets
