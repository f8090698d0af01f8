#pragma once

#include <QColor>
#include <QSharedPointer>
#include <QWidget>

class QPaintEvent;

namespace core::video::box {
class IBox;
class ICollection;
} // namespace core::video::box

namespace core::video::layer {
class ILayer;
}

namespace ui::video {

// The preview of one scene, scaled into the widget with its aspect kept, with one layer highlighted on request.
// It repaints five times a second while it has a scene; the owner sets another scene (or none) before the shown
// one goes away. A tile of the live scene, given the collection's live frames, repaints with the first live frame
// after each of its steps instead, so that it is painted in the live preview's pass rather than in a pass of its own;
// without a live frame for two steps more (its picture is then the same) it repaints on its own.
class BoxRenderer : public QWidget
{
    Q_OBJECT

public:
    explicit BoxRenderer(QWidget* parent);
    ~BoxRenderer() override;

    void setBox(core::video::box::IBox* box);
    core::video::box::IBox* box() const;
    // The collection whose live frames a tile of the live scene repaints with; null for none. It outlives the tile.
    void setLiveFrames(core::video::box::ICollection* collection);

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
