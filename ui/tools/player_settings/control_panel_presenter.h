#pragma once

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::tools::player_settings {

class IControlPanelView;

// Drives the player of one layer from the transport row and shows the player's play, shuffle and repeat modes on
// it, also when they change elsewhere (the movie controls over the live view, the remote control). Without facades,
// or before a layer is set, every operation does nothing.
class ControlPanelPresenter
{
public:
    ControlPanelPresenter(IControlPanelView* view, core::facade::Facades* core);
    ~ControlPanelPresenter();

    void previous();
    void playPause();
    void next();
    // No repeat, then the list, then the item, then no repeat again.
    void setNextLoopingMode();
    void switchShuffle();
    // The layers facade's ID; the buttons show that layer's player at once.
    void setLayer(int layerId);
    int layer() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::player_settings
