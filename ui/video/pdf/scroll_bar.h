#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Layers;
}

namespace ui::video {

// The thin vertical scroll bar at the right edge of a layer that shows a PDF document: its thumb tells which share
// of the document the layer shows; pressing or dragging on the bar brings the thumb's centre under the pointer.
// The thumb widens and lights up while the pointer is over the bar. A child of the layer's PDF control.
class ScrollBar : public QWidget
{
    Q_OBJECT

public:
    explicit ScrollBar(QWidget* parent = nullptr);
    ~ScrollBar() override;

    // The document of that layer, reached through the facade; a null facade or layer 0 for none, which shows no
    // thumb and scrolls nothing.
    void setDocument(core::facade::Layers* layers, int layerId);
    // Moves the document's view up by the distance in document pixels (down for a negative one).
    void scrollToY(int distance);
    // A strip of 6 points along the parent's right edge, its centre line 10 points inside it, 8 points short of
    // the top and the bottom.
    void updatePosition();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::video
