#pragma once

#include <QWidget>

namespace core::facade {
class Facades;
}

namespace ui::tools::presets {

// The strip of six layout buttons shown inside a scene's menu: one, two or three freely placed layers, or one of
// the three split layouts. A click changes the scene at once and closes the menu that hosts the strip. The strip
// reads the scene, named by its ID, through the facades it is made with when it is made and when a button is clicked;
// it is made anew each time a menu opens. Without facades (null) no button is marked and a click only closes the
// menu.
class TypesLayerPanel : public QWidget
{
    Q_OBJECT

public:
    // The facades are not owned and outlive the strip.
    TypesLayerPanel(core::facade::Facades* core, int sceneId);
    ~TypesLayerPanel() override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::tools::presets
