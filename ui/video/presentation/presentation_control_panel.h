#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Layers;
}

namespace ui::video::presentation {

// The slide panel over a layer that shows a presentation: previous, play/pause of the slide show, next and the
// counter of the slide shown ("3/12"). The play/pause button shows play until a click starts the slide show and
// pause while it runs; only its own clicks change it. A child of the layer's presentation control.
class ControlPanel : public QWidget
{
    Q_OBJECT

public:
    explicit ControlPanel(QWidget* parent = nullptr);
    ~ControlPanel() override;

    // The presentation of that layer, reached through the facade; a null facade or layer 0 for none, whose
    // buttons do nothing.
    void setPresentation(core::facade::Layers* layers, int layerId);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::video::presentation
