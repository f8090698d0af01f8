/*
 * Collects framebuffer names and deletes them in one call on destruction, through the function
 * table of whichever context is current at that moment.
 */
#include "libcore/video/gl/shared_gl_buffer_keeper.h"

#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/functions.h"

#include <QOpenGLContext>

namespace core::video::effects::face_modifications {

SharedGLBufferKeeper::~SharedGLBufferKeeper()
{
    if (m_framebuffers.empty())
        return;
    if (core::gl::Functions* functions = core::gl::getFunctions(QOpenGLContext::currentContext()))
        functions->glDeleteFramebuffers(GLsizei(m_framebuffers.size()), m_framebuffers.data());
}

// From here on the keeper deletes the framebuffer, so the caller must not.
void SharedGLBufferKeeper::keep(GLuint framebuffer)
{
    m_framebuffers.push_back(framebuffer);
}

} // namespace core::video::effects::face_modifications
