#pragma once

#include <QColor>
#include <QSharedPointer>
#include <QWidget>

class QPaintEvent;

namespace core::video::box {
class IBox;
}

namespace core::video::layer {
class ILayer;
}

namespace ui::video {

// The preview of one scene, scaled into the widget with its aspect kept, with one layer highlighted on request.
// It repaints five times a second while it has a scene; the owner sets another scene (or none) before the shown
// one goes away.
class BoxRenderer : public QWidget
{
    Q_OBJECT

public:
    explicit BoxRenderer(QWidget* parent);
    ~BoxRenderer() override;

    void setBox(core::video::box::IBox* box);
    core::video::box::IBox* box() const;

    void setFocusedLayer(QSharedPointer<core::video::layer::ILayer> const& layer);
    QSharedPointer<core::video::layer::ILayer> focusedLayer() const;

    void setBackgroundColor(QColor const& color);
    QColor backgroundColor() const;

    // The topmost layer of the scene under a widget point, null without a scene or a layer there.
    QSharedPointer<core::video::layer::ILayer> layerUnderPoint(QPoint const& point) const;

    // Where the scene's picture lies in the widget (empty without a scene or a preview image).
    QRect previewRect() const;
    // Whether the repaint timer runs.
    bool isRepainting() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    Impl* d;
};

// The preview rectangle rule: `source` scaled into `area`'s size with its aspect kept, centred by integer halves.
QRect boxPreviewRect(QSize const& source, QRect const& area);

} // namespace ui::video
