#pragma once

#include "ui/video/layer_controls/i_layer_control.h"

#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::controls {
class IconedButton;
}

namespace ui::video {

// The buttons every layer carries at the top right corner inside its rectangle: the lock button, shown while the
// pointer is over the layer, which locks the layer in place or frees it again. The widget itself is transparent and
// lets through the pointer it does not use. Shows while bound to a layer; without facades it binds nothing.
class CommonButtons : public QWidget, public ILayerControl
{
    Q_OBJECT

public:
    CommonButtons(QWidget* parent, core::facade::Facades* core);
    ~CommonButtons() override;

    void setLayer(int layerId) override;
    int layer() const override;
    void updatePosition() override;
    void setMouseOverLayer(bool over) override;

    // Null in a build without the lock button.
    ui::controls::IconedButton* lockButton() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::video
