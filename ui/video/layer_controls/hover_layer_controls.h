#pragma once

#include "ui/video/layer_controls/i_layer_control.h"

#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::video {

// An empty container shown centred at the top of its layer while the pointer is over the layer, whatever the layer
// plays; the camera and the phone controls are two of them, for the buttons those sources bring. Without facades it
// binds nothing.
class HoverLayerControl : public QWidget, public ILayerControl
{
    Q_OBJECT

public:
    HoverLayerControl(QWidget* parent, core::facade::Facades* core);
    ~HoverLayerControl() override;

    void setLayer(int layerId) override;
    int layer() const override;
    void updatePosition() override;
    void setMouseOverLayer(bool over) override;

private:
    void applyVisibility();

    class Impl;
    std::unique_ptr<Impl> d;
};

// Over a layer that shows a camera.
class CameraLayerControl : public HoverLayerControl
{
    Q_OBJECT

public:
    using HoverLayerControl::HoverLayerControl;
};

// Over a layer that shows a connected phone.
class MobileSourceLayerControl : public HoverLayerControl
{
    Q_OBJECT

public:
    using HoverLayerControl::HoverLayerControl;
};

} // namespace ui::video
