/*
 * Wraps a framebuffer object whose GL calls go through the function table fetched at construction.
 * Without a table the id stays 0 and the calls are skipped, though the attached texture is still
 * recorded.
 */
#include "libcore/video/gl/framebuffer.h"

#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/texture.h"

#include <QOpenGLContext>

namespace core::gl {

Framebuffer::Framebuffer() : m_functions(getFunctions(QOpenGLContext::currentContext()))
{
    if (m_functions)
        m_functions->glGenFramebuffers(1, &m_id);
}

// Framebuffer objects are not shared between contexts, so the context that made this one has to be
// current here.
Framebuffer::~Framebuffer()
{
    if (m_id != 0 && m_functions)
        m_functions->glDeleteFramebuffers(1, &m_id);
}

void Framebuffer::bind()
{
    if (m_functions)
        m_functions->glBindFramebuffer(m_id);
}

void Framebuffer::unbind()
{
    if (m_functions)
        m_functions->glBindFramebuffer(0);
}

void Framebuffer::attachTexture(Texture* texture)
{
    // A plain pointer: the texture must outlive the attachment or be detached first.
    m_texture = texture;
    if (m_functions)
        m_functions->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                            texture ? texture->textureId() : 0, 0);
}

void Framebuffer::detachTexture()
{
    m_texture = nullptr;
    if (m_functions)
        m_functions->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
}

Texture* Framebuffer::attachedTexture() const
{
    return m_texture;
}

// The draw buffer list belongs to the bound framebuffer, so bind this one first.
void Framebuffer::setRenderToAttachment()
{
    GLenum const buffers[] = {GL_COLOR_ATTACHMENT0};
    if (m_functions)
        m_functions->glDrawBuffers(1, buffers);
}

} // namespace core::gl
