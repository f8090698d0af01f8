#pragma once

#include "ui/services.h"
#include "ui/video/i_live_renderer.h"

#include <QOpenGLWidget>
#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::video {

class ShutterSoundPlayer;

// The live preview drawn by OpenGL: the composed live frame as a textured quad inside the 16-point margin, with
// the live controls painted over it. Repaints at most about 30 times a second however fast the engine composes,
// and uploads each new frame once, into the texture that is not on screen.
class LiveGLRenderer : public ILiveRenderer, public QOpenGLWidget
{
public:
    // The services go to the live controls; snapshots sound their shutter on the services' player (none: silent).
    LiveGLRenderer(core::facade::Facades* core, Services const& services, QWidget* parent = nullptr);
    ~LiveGLRenderer() override;

    void takeSnapshot() override;
    void setBackgroundColor(QColor const& color) override;
    QWidget* widget() override;

    // How many frames were handed to the uploader, and how many of those it refused; for diagnostics and the
    // bench.
    int uploadCount() const;
    int refusedUploadCount() const;
    // How many repaint requests the frame notifications made.
    int repaintRequestCount() const;
    // The viewport, in device pixels, of the last drawn picture.
    QRect lastViewport() const;

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void initializeGL() override;
    void paintGL() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::video
