#pragma once

#include "ui/video/layer_controls/i_layer_control.h"

#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::video {

// The overlay over a layer whose active item is a PDF document that opened: it covers the layer's rectangle and
// carries the page panel (shown while the pointer is over the layer) and the scroll bar. The wheel scrolls the
// document; a drag with Ctrl held moves it while it is zoomed in; the layer's zoom (1 to 4) sets the document's
// scale across its range and the layer's rotation turns it. Hidden for any other layer, and while unbound.
//
// What it does not use, a press without Ctrl or a wheel turn with a modifier, it leaves to its parent.
class PdfControl : public QWidget, public ILayerControl
{
    Q_OBJECT

public:
    // Without facades it shows nothing and drives nothing.
    PdfControl(QWidget* parent, core::facade::Facades* facades);
    ~PdfControl() override;

    void setLayer(int layerId) override;
    int layer() const override;
    void updatePosition() override;
    // The page panel follows the pointer over the control itself.
    void setMouseOverLayer(bool over) override;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::video
