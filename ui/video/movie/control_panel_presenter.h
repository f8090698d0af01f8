#pragma once

#include "ui/video/movie/i_control_panel.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace core::facade {
class Layers;
}

namespace ui::common::theme {
class Theme;
}

namespace ui::tools::common {
class ProgressSliderPresenter;
}

namespace ui::video::movie {

// Binds a transport panel to one layer's player through the layers' facade: the player's reports refresh the panel,
// and the panel's clicks drive the player. The seek bar has a presenter of its own, which this one makes and binds
// to the same layer. Either the view or the layer may go first.
class ControlPanelPresenter : public QObject
{
    Q_OBJECT

public:
    ControlPanelPresenter(std::shared_ptr<ui::common::theme::Theme> theme, QPointer<IControlPanel> view,
                          QObject* parent = nullptr);
    ~ControlPanelPresenter() override;

    // The facade's layer ID; 0 (or no facade) unbinds. The layer's present state goes to the view at once.
    void setLayer(core::facade::Layers* layers, int layerId);
    int layer() const;
    // A bound layer whose playlist holds more than one item.
    bool isPlaylistMode() const;

public slots:
    void onPlaybackPositionChanged();
    void onPlaybackModeChanged();
    void onPlayerActivatedItem();
    void onPlayerLoopingModeChanged();
    void onPlayerMuteModeChanged();
    void onPlayerVolumeChanged();
    void onPlayListChanged();
    void onPrevButtonClicked();
    void onPlayButtonClicked();
    void onNextButtonClicked();
    void onRepeatButtonClicked();
    void onVolumeButtonClicked();
    void onHoveredVolumeButton(bool isHovered);
    void onMouseLeavedWidget();
    void onVolumeControlChanged();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::video::movie
