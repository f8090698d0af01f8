#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Layers;
}

namespace ui::tools::presets {

// How far a playlist layer (the layers' facade's ID) has got through its playlist: one bar per item for up to ten items
// (earlier items full, the active one at its position, later ones empty; a click on a bar plays its item), and for
// longer playlists one seek bar of the active item.
class PlaylistProgressWidget : public QWidget
{
    Q_OBJECT

public:
    // No facade, or an ID that names no layer, shows nothing.
    PlaylistProgressWidget(core::facade::Layers* layers, int layerId, QWidget* parent = nullptr);
    ~PlaylistProgressWidget() override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::presets
