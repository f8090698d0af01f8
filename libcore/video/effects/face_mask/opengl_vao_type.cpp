#include "libcore/video/effects/face_mask/opengl_vao_type.h"

#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/video_thread_gl_context.h"

#include <stdexcept>
#include <utility>

namespace core::video::effects::face_modifications {

OpenGLVAOType::OpenGLVAOType()
{
    funcs()->glGenVertexArrays(1, &m_name);
    if (m_name == 0)
        throw std::runtime_error("Vertex array generation failed");
    funcs()->glBindVertexArray(m_name);
}

OpenGLVAOType::~OpenGLVAOType()
{
    if (m_name != 0)
        funcs()->glDeleteVertexArrays(1, &m_name);
}

OpenGLVAOType::OpenGLVAOType(OpenGLVAOType&& other) noexcept
    : OpenGLType(std::move(other)), m_name(std::exchange(other.m_name, 0))
{}

OpenGLVAOType& OpenGLVAOType::operator=(OpenGLVAOType&& other) noexcept
{
    OpenGLType::operator=(std::move(other));
    std::swap(m_name, other.m_name);
    return *this;
}

void OpenGLVAOType::bindVAO()
{
    funcs()->glBindVertexArray(m_name);
}

void OpenGLVAOType::unbindVAO()
{
    auto* const context = opengl::VideoThreadGlContext::instance();
    if (!context->isInitialized())
        return;
    if (core::gl::Functions* const functions = context->funcs())
        functions->glBindVertexArray(0);
}

} // namespace core::video::effects::face_modifications
