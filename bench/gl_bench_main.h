#pragma once

// The start of an OpenGL benchmark program: a GUI application, the back-end's registry and factory, and a
// "UI Shared" context current on the main thread for the whole run. Needs a display with OpenGL (xvfb-run).

#include "bench/timing_reporter.h"
#include "libcore/misc/leak_check_gl_driver.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/factory.h"
#include "libcore/video/gl/fence.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/offscreen_context.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QThread>

#include <cstdio>
#include <functional>
#include <memory>

namespace bench {

// Long enough for any one frame of llvmpipe on a loaded machine; a frame that takes longer is a fault.
constexpr unsigned long long kGpuWaitNs = 10'000'000'000ull;

// Waits until the GPU has done everything issued on the current context so far.
inline bool finishGpuWork()
{
    return core::gl::Fence().waitSync(kGpuWaitNs, GL_SYNC_FLUSH_COMMANDS_BIT);
}

// The application and the shared context for as long as it lives; context() is null when no OpenGL context could
// be made, and the program reports that as it sees fit.
class GlSession
{
public:
    explicit GlSession(char** argv)
    {
        // Qt's default platform ends the program when there is no display; on the offscreen one it goes on, and
        // only the context fails.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        m_application = std::make_unique<QGuiApplication>(m_argc, argv);
        core::gl::initialize();
        core::gl::Factory::install();
        m_shared = std::make_unique<core::gl::OffscreenContext>(QStringLiteral("UI Shared"));
        if (!m_shared->create(static_cast<QOpenGLContext*>(nullptr)) || !m_shared->makeCurrent())
            return;
        core::gl::registerContext(m_shared.get(), QThread::currentThread());
        m_context = m_shared.get();
        std::printf("GL_RENDERER: %s\n", qPrintable(m_shared->functions()->glGetString(GL_RENDERER)));
    }

    ~GlSession()
    {
        core::gl::unregisterContext(QThread::currentThread());
        m_shared.reset();
        core::gl::deinitialize();
    }

    GlSession(GlSession const&) = delete;
    GlSession& operator=(GlSession const&) = delete;

    core::gl::OffscreenContext* context() const { return m_context; }

private:
    int m_argc = 1;
    std::unique_ptr<QGuiApplication> m_application;
    std::unique_ptr<core::gl::OffscreenContext> m_shared;
    core::gl::OffscreenContext* m_context = nullptr;
};

// Runs the benchmarks with `context` pointing at the shared context meanwhile; 1 when there is no OpenGL.
inline int runGlBenchmarks(int argc, char** argv, core::gl::OffscreenContext*& context,
                           std::function<void(TimingReporter const&)> const& compare)
{
    GlSession session(argv);
    if (!session.context()) {
        std::fprintf(stderr, "No OpenGL context (run under a display with OpenGL, e.g. xvfb-run)\n");
        return 1;
    }
    context = session.context();
    int const result = runBenchmarks(argc, argv, compare);
    context = nullptr;
    return result;
}

} // namespace bench
