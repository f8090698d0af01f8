#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Layers;
}

namespace ui::video {

// The settings page of one layer's playlist: the common duration of the items ("Items Duration"), the transition
// between items and its speed, with a preview of the transition. Edits go to the layer's playlist through the layers
// facade at once; the controls follow the facade's reports of that layer.
class PlaylistWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PlaylistWidget(QWidget* parent = nullptr);
    ~PlaylistWidget() override;

    // The layer of the facade's ID; the host keeps the facade alive while it is bound. A null facade, a layer gone
    // and binding the bound layer again do nothing.
    void setLayer(core::facade::Layers* layers, int layerId);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::video
