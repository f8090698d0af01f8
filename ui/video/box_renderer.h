#pragma once

#include <QColor>
#include <QWidget>

class QPaintEvent;

namespace core::facade {
class Facades;
}

namespace ui::video {

// The preview of one scene, scaled into the widget with its aspect kept, with one layer highlighted on request.
// It repaints five times a second while it has a scene; the owner sets another scene (or none) before the shown
// one goes away. A tile of the live scene that follows the live frames repaints with the first live frame after each
// of its steps instead, so that it is painted in the live preview's pass rather than in a pass of its own; without a
// live frame for two steps more (its picture is then the same) it repaints on its own.
class BoxRenderer : public QWidget
{
    Q_OBJECT

public:
    // The facades are not owned and outlive the renderer; without them it shows nothing.
    BoxRenderer(core::facade::Facades* core, QWidget* parent);
    ~BoxRenderer() override;

    // The scene shown, by its ID; -1 for none.
    void setScene(int id);
    int scene() const;
    // Whether a tile of the live scene repaints with the live frames; off at first.
    void setFollowsLiveFrames(bool follows);

    // The layer highlighted, by the layers' facade's ID; 0 for none.
    void setFocusedLayer(int layerId);
    int focusedLayer() const;

    void setBackgroundColor(QColor const& color);
    QColor backgroundColor() const;

    // The topmost layer of the scene under a widget point, 0 without a scene or a layer there.
    int layerUnderPoint(QPoint const& point) const;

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
