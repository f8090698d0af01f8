#pragma once

#include "ui/video/layer_controls/i_layer_control.h"

#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::video {

namespace movie {
class ControlPanel;
}

// The movie control over a layer: it covers the layer's rectangle while the layer plays a movie or a web video that
// opened, and shows the transport panel while the pointer is over it and the layer is large enough for it. The
// pointer it does not use goes on to the layer controls manager below. Without facades it binds nothing.
class MovieControl : public QWidget, public ILayerControl
{
    Q_OBJECT

public:
    MovieControl(QWidget* parent, core::facade::Facades* core);
    ~MovieControl() override;

    void setLayer(int layerId) override;
    int layer() const override;
    void updatePosition() override;
    // Nothing: the panel follows the pointer's entering and leaving the control itself.
    void setMouseOverLayer(bool over) override;

    movie::ControlPanel* panel() const;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::video
