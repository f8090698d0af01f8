#pragma once

#include "ui/video/layer_controls/i_layer_control.h"

#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::video {

// The overlay over a layer whose active item is a presentation with its slides made: it covers the layer's
// rectangle and carries the slide panel, shown while the pointer is over the layer. Hidden while the slides are
// being made, when making them failed, for any other layer and while unbound.
class PresentationControl : public QWidget, public ILayerControl
{
    Q_OBJECT

public:
    // Without facades it shows nothing and drives nothing.
    PresentationControl(QWidget* parent, core::facade::Facades* facades);
    ~PresentationControl() override;

    void setLayer(int layerId) override;
    int layer() const override;
    void updatePosition() override;
    // The slide panel follows the pointer over the control itself.
    void setMouseOverLayer(bool over) override;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::video
