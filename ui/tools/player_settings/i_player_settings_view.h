#pragma once

namespace ui::tools::player_settings {

// What the video player settings' presenter asks of its panel. Layers are named by the layers facade's ID.
class IPlayerSettingsView
{
public:
    virtual ~IPlayerSettingsView() = default;

    // The transport row and the item list of that playlist layer; the section opens the first time.
    virtual void createContent(int layerId) = 0;
    // No playlist shows, and the switch is off.
    virtual void removeContent() = 0;
    // The playlist settings dialog of the layer, shown modally.
    virtual void showSettings(int layerId) = 0;
    virtual void openMoreMenu() = 0;
};

} // namespace ui::tools::player_settings
