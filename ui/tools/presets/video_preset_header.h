#pragma once

#include "ui/tools/presets/types.h"

#include <QWidget>

namespace ui::tools::presets {

// The top row of a preset: the scene's editable name, the mute mark, the visibility button of the global scene, the
// button of the scene's menu and, where configured, the button of the scene's create-source menu. The scene, named by
// its collection ID, and the configuration never change; whoever owns the header follows the scene's renames and calls
// setBoxName.
class VideoPresetHeader : public QWidget
{
    Q_OBJECT

public:
    struct Config
    {
        VideoPresetType type = VideoPresetType::Live;
        bool hasAddSourceButton = true;
    };

    VideoPresetHeader(int sceneId, VideoPresetType type, QWidget* parent = nullptr);
    VideoPresetHeader(int sceneId, Config const& config, QWidget* parent = nullptr);
    ~VideoPresetHeader() override;

    // Driven by the preset, whose whole area counts as the header's: the menu button shows while it is hovered.
    void setHovered(bool hovered);
    // Puts the text into the name field without renaming the scene.
    void setBoxName(QString const& name);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::tools::presets
