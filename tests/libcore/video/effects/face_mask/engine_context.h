#pragma once

// The OpenGL context of the face-mask tests: an offscreen context made the engine's, current on the test's thread,
// registered and given to the thread context holder, as the video thread has it.

#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/offscreen_context.h"
#include "libcore/video/gl/video_thread_gl_context.h"

#include <QOpenGLContext>
#include <QString>
#include <QThread>

#include <memory>
#include <stdexcept>

namespace face_mask_test_support {

class EngineContext
{
public:
    explicit EngineContext(QString const& name = QStringLiteral("face mask test"))
    {
        m_context = std::make_unique<core::gl::OffscreenContext>(name);
        if (!m_context->create(static_cast<QOpenGLContext*>(nullptr)) || !m_context->makeCurrent())
            throw std::runtime_error("no OpenGL context");
        core::gl::registerContext(m_context.get(), QThread::currentThread());
        core::video::opengl::VideoThreadGlContext::initializeInstance(m_context->context());
    }

    ~EngineContext()
    {
        core::video::opengl::VideoThreadGlContext::deinitializeInstance();
        core::gl::unregisterContext(QThread::currentThread());
        m_context->doneCurrent();
    }

    EngineContext(EngineContext const&) = delete;
    EngineContext& operator=(EngineContext const&) = delete;

    core::gl::OffscreenContext* context() const { return m_context.get(); }

private:
    std::unique_ptr<core::gl::OffscreenContext> m_context;
};

} // namespace face_mask_test_support
