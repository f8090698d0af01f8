#pragma once

// The start of an OpenGL benchmark program: a GUI application, the back-end's registry and factory, and a
// "UI Shared" context current on the main thread for the whole run. Needs a display with OpenGL (xvfb-run).

#include "bench/timing_reporter.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/factory.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/offscreen_context.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QThread>

#include <cstdio>
#include <functional>

namespace bench {

// Runs the benchmarks with `context` pointing at the shared context meanwhile; 1 when there is no OpenGL.
inline int runGlBenchmarks(int argc, char** argv, core::gl::OffscreenContext*& context,
                           std::function<void(TimingReporter const&)> const& compare)
{
    int applicationArgc = 1;
    QGuiApplication application(applicationArgc, argv);
    core::gl::initialize();
    core::gl::Factory::install();
    int result = 1;
    {
        core::gl::OffscreenContext shared(QStringLiteral("UI Shared"));
        if (!shared.create(static_cast<QOpenGLContext*>(nullptr)) || !shared.makeCurrent()) {
            std::fprintf(stderr, "No OpenGL context (run under a display with OpenGL, e.g. xvfb-run)\n");
        } else {
            core::gl::registerContext(&shared, QThread::currentThread());
            context = &shared;
            std::printf("GL_RENDERER: %s\n", qPrintable(shared.functions()->glGetString(GL_RENDERER)));
            result = runBenchmarks(argc, argv, compare);
            context = nullptr;
        }
        core::gl::unregisterContext(QThread::currentThread());
    }
    core::gl::deinitialize();
    return result;
}

} // namespace bench
