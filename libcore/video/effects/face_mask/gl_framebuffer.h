#pragma once

#include "libcore/video/effects/face_mask/gl_texture_2d.h"

namespace core::video::effects::face_modifications {

// A framebuffer object with one RGBA colour texture on unit 0, made 128 x 128; owners resize the texture and
// upload into it through the public member. Used on the engine's OpenGL thread only.
class GLFramebuffer : public OpenGLType
{
public:
    // Throws std::runtime_error "framebuffer error" when the framebuffer is not complete (its name and texture
    // are deleted again). Leaves framebuffer 0 bound either way.
    GLFramebuffer();
    // Deletes the framebuffer, then its texture.
    ~GLFramebuffer() override;

    // The source keeps names 0; moving makes no OpenGL object and cannot fail.
    GLFramebuffer(GLFramebuffer&& other) noexcept;
    GLFramebuffer& operator=(GLFramebuffer&& other) noexcept;

    void bind();
    void unbind();

    GLuint name() const { return m_name; }

    GLTexture2D texture;

private:
    GLuint m_name = 0;
};

} // namespace core::video::effects::face_modifications
