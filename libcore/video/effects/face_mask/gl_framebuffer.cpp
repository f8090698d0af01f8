/*
 * Pairs a framebuffer object with the texture it draws into. The constructor gives the texture
 * storage, attaches it and checks the result; after that, bind directs drawing into the texture
 * and unbind directs it back to framebuffer 0. Moves carry both names together, so a framebuffer
 * stays with the texture attached to it.
 */
#include "libcore/video/effects/face_mask/gl_framebuffer.h"

#include "libcore/video/gl/functions.h"

#include <stdexcept>
#include <utility>

namespace core::video::effects::face_modifications {

namespace {

constexpr int kInitialSide = 128;

} // namespace

GLFramebuffer::GLFramebuffer() : texture(RGBA, 0)
{
    funcs()->glGenFramebuffers(1, &m_name);
    if (m_name == 0)
        throw std::runtime_error("framebuffer error");
    texture.bind();
    // Storage has to exist before the check below, because an attachment of zero size is not
    // complete.
    texture.reallocateTexture(kInitialSide, kInitialSide);
    funcs()->glBindFramebuffer(m_name);
    funcs()->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.name(), 0);
    // Asked before framebuffer 0 is bound again, since the answer concerns the bound one. A
    // throwing constructor runs no destructor, hence the deletion by hand on failure.
    GLenum const status = funcs()->glCheckFramebufferStatus(GL_FRAMEBUFFER);
    funcs()->glBindFramebuffer(0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // The texture member deletes its own name as the constructor unwinds.
        funcs()->glDeleteFramebuffers(1, &m_name);
        throw std::runtime_error("framebuffer error");
    }
}

GLFramebuffer::~GLFramebuffer()
{
    if (m_name != 0)
        funcs()->glDeleteFramebuffers(1, &m_name);
}

GLFramebuffer::GLFramebuffer(GLFramebuffer&& other) noexcept
    : OpenGLType(std::move(other)), texture(std::move(other.texture)), m_name(std::exchange(other.m_name, 0))
{}

GLFramebuffer& GLFramebuffer::operator=(GLFramebuffer&& other) noexcept
{
    OpenGLType::operator=(std::move(other));
    texture = std::move(other.texture);
    std::swap(m_name, other.m_name);
    return *this;
}

void GLFramebuffer::bind()
{
    funcs()->glBindFramebuffer(m_name);
}

void GLFramebuffer::unbind()
{
    funcs()->glBindFramebuffer(0);
}

} // namespace core::video::effects::face_modifications
