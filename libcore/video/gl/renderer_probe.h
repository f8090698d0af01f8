#pragma once

#include <QString>

class QOpenGLContext;

namespace core::gl {

// What a desktop OpenGL 3.3 context, made for the question and dropped again, says about this machine's OpenGL.
struct RendererProbe
{
    // The context was made and made current, offers the 3.3 core functions, and contexts may be used from threads
    // other than the UI thread: the OpenGL back-end can run.
    bool usable = false;
    // GL_RENDERER, as soon as a context could be made current; empty otherwise.
    QString renderer;
    // Why the back-end cannot run, in words for the log; empty when usable.
    QString failure;
};

// Makes a context sharing objects with share (may be null) on an offscreen surface of the default format with
// version 3.3, asks it, and destroys it. Logs nothing. On the UI thread; without a QGuiApplication it answers that
// OpenGL cannot be used.
RendererProbe probeRenderer(QOpenGLContext* share);

// Whether the GL_RENDERER text names a rasteriser that draws on the CPU (Mesa's llvmpipe, softpipe and swrast,
// SwiftShader, Apple's and Microsoft's software renderers). Case does not matter.
bool isSoftwareRasterizer(QString const& renderer);

} // namespace core::gl
