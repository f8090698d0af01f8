#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Layers;
}

namespace ui::video::pdf {

// The page panel over a layer that shows a PDF document: previous, the counter of the page shown ("2/12") and
// next. A child of the layer's PDF control, which shows it while the pointer is over the layer.
class ControlPanel : public QWidget
{
    Q_OBJECT

public:
    explicit ControlPanel(QWidget* parent = nullptr);
    ~ControlPanel() override;

    // The document of that layer, reached through the facade; a null facade or layer 0 for none, whose buttons do
    // nothing.
    void setDocument(core::facade::Layers* layers, int layerId);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::video::pdf
