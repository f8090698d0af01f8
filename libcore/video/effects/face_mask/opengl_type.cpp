#include "libcore/video/effects/face_mask/opengl_type.h"

#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/video_thread_gl_context.h"

#include <QDebug>
#include <QOpenGLContext>

#include <stdexcept>

namespace core::video::effects::face_modifications {

namespace {

core::gl::Functions* engineFunctions()
{
    auto* const context = opengl::VideoThreadGlContext::instance();
    QOpenGLContext* const current = QOpenGLContext::currentContext();
    if (!context->isInitialized() || !current)
        return nullptr;
    core::gl::Functions* const functions = context->funcs();
    // Names made on a context that shares nothing with the engine's would be meaningless to the renderer.
    if (!functions || !QOpenGLContext::areSharing(current, functions->context()))
        return nullptr;
    // 3: OpenGL ES 3, 4: desktop OpenGL 3.3 core.
    return functions->version() > 2 ? functions : nullptr;
}

} // namespace

OpenGLType::OpenGLType() : m_funcs(engineFunctions())
{
    if (!m_funcs) {
        qDebug() << "[Error] Initializing of QOpenGLFunction is failed!!";
        throw std::runtime_error("Functions init failed");
    }
}

OpenGLType::~OpenGLType() = default;

} // namespace core::video::effects::face_modifications
