#pragma once

#include "ui/services.h"
#include "ui/video/i_live_renderer.h"

#include <QWidget>
#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::video {

class ShutterSoundPlayer;

// The live preview painted with QPainter, the default one: the current live frame scaled into the picture
// rectangle, the bars round it in the background colour, the live controls over it. Every composed frame asks for a
// repaint; Qt merges the requests. The frame is scaled once per frame and size, not on every paint.
class LiveRenderer : public ILiveRenderer, public QWidget
{
public:
    // The services go to the live controls; snapshots sound their shutter on the services' player (none: silent).
    LiveRenderer(core::facade::Facades* core, Services const& services, QWidget* parent = nullptr);
    ~LiveRenderer() override;

    void takeSnapshot() override;
    void setBackgroundColor(QColor const& color) override;
    QWidget* widget() override;
    // How many times a live frame was scaled for the picture so far.
    int frameScalings() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::video
