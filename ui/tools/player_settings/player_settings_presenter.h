#pragma once

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::tools::player_settings {

class IPlayerSettingsView;

// Follows the layer the user works on (the selection, or the live scene's active layer) and whether it is a
// playlist layer: the panel shows the playlist of a playlist layer and nothing otherwise, nor when there is no
// layer at all. Its operations act on that layer and do nothing without one.
class PlayerSettingsPresenter
{
public:
    PlayerSettingsPresenter(IPlayerSettingsView* view, core::facade::Facades* core);
    ~PlayerSettingsPresenter();

    // The layer becomes a playlist layer, or a layer of one source; nothing when it already is.
    void createPlaylist();
    void removePlaylist();
    void showSettings();
    void openMoreMenu();
    // The playlist from, or to, a playlist file the user picks; a file that cannot be read or written is told and
    // changes nothing.
    void openPlaylist();
    void savePlaylist();
    // The layers facade's ID of the layer followed; 0 for none.
    int layer() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::player_settings
