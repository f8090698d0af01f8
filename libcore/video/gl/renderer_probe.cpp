/*
 * Finds out whether desktop OpenGL 3.3 can be used by making a throwaway context on an offscreen
 * surface and asking it. The checks run from the cheapest to those that need a current context,
 * and the first that fails gives the reason. A second function judges by the renderer's name
 * whether drawing happens on the CPU.
 */
#include "libcore/video/gl/renderer_probe.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_3_3_Core>
#include <QSurfaceFormat>

namespace core::gl {

RendererProbe probeRenderer(QOpenGLContext* share)
{
    RendererProbe probe;
    // Surfaces and contexts need the GUI application object; a plain core application has no OpenGL at all.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        probe.failure = QStringLiteral("the program has no graphical application object");
        return probe;
    }
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setVersion(3, 3);
    format.setRenderableType(QSurfaceFormat::OpenGL);

    // Declared before the context, so the context is destroyed first, while its surface still
    // exists.
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    QOpenGLContext context;
    context.setFormat(format);
    if (share)
        context.setShareContext(share);
    if (!context.create()) {
        probe.failure = QStringLiteral("no OpenGL 3.3 context can be made");
        return probe;
    }
    // The probe may run while another context is current (a test's, a widget's): that one is current again after.
    QOpenGLContext* const previous = QOpenGLContext::currentContext();
    QSurface* const previousSurface = previous ? previous->surface() : nullptr;
    if (!surface.isValid() || !context.makeCurrent(&surface)) {
        probe.failure = QStringLiteral("the OpenGL 3.3 context cannot be made current");
        return probe;
    }
    // The name is read before the version check, so that a failure message can include it.
    if (QOpenGLFunctions* const functions = context.functions()) {
        if (GLubyte const* text = functions->glGetString(GL_RENDERER))
            probe.renderer = QString::fromLatin1(reinterpret_cast<char const*>(text)).trimmed();
    }
    QSurfaceFormat const made = context.format();
    // Desktop core functions do not exist on an ES context, so they are not requested there.
    auto* const core33 = context.isOpenGLES() ? nullptr : context.versionFunctions<QOpenGLFunctions_3_3_Core>();
    // A context may come back with another version than requested. Pairs compare major first: (3,
    // 2) is below (3, 3) and fails, (4, 0) passes.
    if (context.isOpenGLES() || made.version() < qMakePair(3, 3) || !core33 || !core33->initializeOpenGLFunctions())
        probe.failure = QStringLiteral("OpenGL renderer '%1' offers no desktop OpenGL 3.3 (it gave %2.%3%4)")
                            .arg(probe.renderer)
                            .arg(made.majorVersion())
                            .arg(made.minorVersion())
                            .arg(context.isOpenGLES() ? QStringLiteral(" ES") : QString());
    else if (!QOpenGLContext::supportsThreadedOpenGL())
        probe.failure = QStringLiteral("OpenGL contexts cannot be used on the video thread on this display");
    else
        probe.usable = true;
    // Released before the local context and surface are destroyed at the end of the function.
    context.doneCurrent();
    if (previous && previousSurface)
        previous->makeCurrent(previousSurface);
    return probe;
}

bool isSoftwareRasterizer(QString const& renderer)
{
    static char const* const names[] = {
        "llvmpipe",
        "softpipe",
        "swrast",
        "software rasterizer",
        "software renderer",
        "swiftshader",
        "basic render driver",
        "gdi generic",
    };
    for (char const* name : names) {
        // A substring is enough, since drivers add details: "llvmpipe (LLVM 15.0.7, 256 bits)"
        // matches "llvmpipe". An empty name matches nothing and gives false.
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace core::gl
