#pragma once

#include "ui/im/renderer/sample_renderer.h"

#include <QOpenGLWidget>

#include <memory>

namespace ui::controls7::gl {

// The call renderer of the OpenGL back-end: draws the engine's texture frames and the noise picture with two small
// programs of its own (GLSL 3.30 core), and CPU frames with a painter on the same widget. Textures of another
// back-end are left out. Its context shares objects with the application's global share context, where the engine's
// textures live; set-up failures are logged once each under the renderer's name, and such a renderer shows only its
// clear colour.
class SampleRenderer : public QOpenGLWidget, public ISampleRenderer
{
public:
    // Made without a parent: the owner places it.
    SampleRenderer();
    ~SampleRenderer() override;

    QWidget* widget() override;
    // A new colour shows at the next paint, which it asks for.
    void setClearColor(QColor const& color) override;

    // Whether the programs and buffers were made; a failed set-up is not tried again.
    bool isReady() const;

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls7::gl
