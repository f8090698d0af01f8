#pragma once

#include "ui/tools/presets/types.h"
#include "ui/services.h"

#include <QWidget>

namespace core::facade {
class Facades;
}

namespace ui::tools::presets {

// The top row of a preset: the scene's editable name, the mute mark, the visibility button of the global scene, the
// button of the scene's menu and, where configured, the button of the scene's create-source menu. The scene, named by
// its collection ID, and the configuration never change; whoever owns the header follows the scene's renames and calls
// setBoxName. The header works on the scene through the facades it is made with and hands them to its menus; without
// them (null) it shows an empty name and its buttons do nothing.
class VideoPresetHeader : public QWidget
{
    Q_OBJECT

public:
    struct Config
    {
        VideoPresetType type = VideoPresetType::Live;
        bool hasAddSourceButton = true;
    };

    // The facades are not owned and outlive the header.
    // The services go to the create-source menu.
    VideoPresetHeader(core::facade::Facades* core, int sceneId, VideoPresetType type, Services const& services,
                      QWidget* parent = nullptr);
    VideoPresetHeader(core::facade::Facades* core, int sceneId, Config const& config, Services const& services,
                      QWidget* parent = nullptr);
    ~VideoPresetHeader() override;

    // Driven by the preset, whose whole area counts as the header's: the menu button shows while it is hovered.
    void setHovered(bool hovered);
    // Puts the text into the name field without renaming the scene.
    void setBoxName(QString const& name);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // The name's placeholder and the add button's tool tip follow a language change.
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::tools::presets
