#pragma once

namespace ui::tools::player_settings {

// What the transport row's presenter shows on its buttons. Layers are named by the layers facade's ID.
class IControlPanelView
{
public:
    virtual ~IControlPanelView() = default;

    // True while the player plays.
    virtual void setPlaybackMode(bool playing) = 0;
    virtual void setShuffleMode(bool shuffled) = 0;
    // 0 plays the list once, 1 repeats the list, 2 repeats the item; the repeat button and its tool tip follow.
    virtual void setLoopingMode(int mode) = 0;
    virtual void showPlaylistSettings(int layerId) = 0;
};

} // namespace ui::tools::player_settings
