#pragma once

#include "libcore/video/effects/face_mask/opengl_type.h"

namespace core::video::effects::face_modifications {

// One 2D texture on its texture unit. Every operation but the constructor and configureTexture acts on the texture
// bound at the moment of the call: callers bind first. Used on the engine's OpenGL thread only.
//
// With bytes ordered R, G, B, A in memory on a little-endian machine, GL_UNSIGNED_INT_8_8_8_8_REV (updates) and
// GL_UNSIGNED_BYTE (full uploads) read the same layout.
class GLTexture2D : public OpenGLType
{
public:
    // Linear magnification, nearest minification, clamped to the edges; no storage. Throws std::runtime_error
    // when OpenGL gives no texture name.
    GLTexture2D(PixelType pixelType, unsigned unit);
    ~GLTexture2D() override;

    GLTexture2D(GLTexture2D&& other) noexcept;
    GLTexture2D& operator=(GLTexture2D&& other) noexcept;

    // A new name with the constructor's settings; the earlier name is deleted first.
    void configureTexture();
    void bind();

    // A sub-image update when the size is the stored one, else new storage of that size. Negative sizes are
    // refused with std::invalid_argument before OpenGL sees them, as in the other uploads; storage beyond
    // GL_MAX_TEXTURE_SIZE with std::runtime_error "Texture too large". A refused size is not stored.
    void loadImageData(void const* data, int width, int height, PixelType format);
    void loadSubImageData(void const* data, int x, int y, int width, int height, PixelType format);
    void reallocateTexture(int width, int height);
    void reallocateTexture(int width, int height, PixelType pixelType);

    int width() const { return m_width; }
    int height() const { return m_height; }
    PixelType pixelType() const { return m_pixelType; }
    unsigned unit() const { return m_unit; }
    GLuint name() const { return m_name; }

private:
    void generate();

    int m_width = 0;
    int m_height = 0;
    PixelType m_pixelType;
    unsigned m_unit = 0;
    GLuint m_name = 0;
};

} // namespace core::video::effects::face_modifications
