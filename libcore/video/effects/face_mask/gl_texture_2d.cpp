/*
 * Owns one 2D texture name and records the size of its storage. The recorded size chooses between
 * updating in place and allocating anew, so it has to change together with the storage: the area
 * and size checks run before a new size is recorded. Generating a name sets the sampling
 * parameters, while storage arrives later with the first full upload or reallocation.
 */
#include "libcore/video/effects/face_mask/gl_texture_2d.h"

#include "libcore/video/gl/functions.h"

#include <stdexcept>
#include <utility>

namespace core::video::effects::face_modifications {

namespace {

void checkArea(int x, int y, int width, int height)
{
    if (x < 0 || y < 0 || width < 0 || height < 0)
        throw std::invalid_argument("Negative texture area");
}

// OpenGL refuses larger storage with an error that only its owner's next query would see, and the texture would
// go on with no storage at all; the limit is read without touching OpenGL's error state.
void checkStorage(core::gl::Functions* functions, int width, int height)
{
    // Stays 0 if the query writes nothing, and then no limit is applied.
    GLint largest = 0;
    functions->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (largest > 0 && (width > largest || height > largest))
        throw std::runtime_error("Texture too large");
}

// Desktop OpenGL takes no GL_BGRA internal format (it fails with GL_INVALID_VALUE and leaves the texture without
// storage); the BGRA order is only the upload's format there, and the storage is plain RGBA.
GLint internalFormat(core::gl::Functions* functions, PixelType pixelType)
{
    return pixelType == BGRA && functions->version() == 4 ? GLint(GL_RGBA) : GLint(pixelType);
}

} // namespace

GLTexture2D::GLTexture2D(PixelType pixelType, unsigned unit) : m_pixelType(pixelType), m_unit(unit)
{
    generate();
}

GLTexture2D::~GLTexture2D()
{
    if (m_name != 0)
        funcs()->glDeleteTextures(1, &m_name);
}

GLTexture2D::GLTexture2D(GLTexture2D&& other) noexcept
    : OpenGLType(std::move(other)), m_width(other.m_width), m_height(other.m_height), m_pixelType(other.m_pixelType),
      m_unit(other.m_unit), m_name(std::exchange(other.m_name, 0))
{}

GLTexture2D& GLTexture2D::operator=(GLTexture2D&& other) noexcept
{
    OpenGLType::operator=(std::move(other));
    m_width = other.m_width;
    m_height = other.m_height;
    m_pixelType = other.m_pixelType;
    m_unit = other.m_unit;
    std::swap(m_name, other.m_name);
    return *this;
}

// Leaves the new texture bound and its unit active, because the parameters below go to the bound
// texture.
void GLTexture2D::generate()
{
    GLuint name = 0;
    funcs()->glGenTextures(1, &name);
    if (name == 0)
        throw std::runtime_error("Texture generation failed");
    m_name = name;
    funcs()->glActiveTexture(GL_TEXTURE0 + m_unit);
    funcs()->glBindTexture(GL_TEXTURE_2D, m_name);
    funcs()->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The default minification filter expects mipmaps. Only level 0 is ever filled here, so with
    // that default the texture would be incomplete and could not be sampled properly.
    funcs()->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    funcs()->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    funcs()->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void GLTexture2D::configureTexture()
{
    if (m_name != 0) {
        funcs()->glDeleteTextures(1, &m_name);
        // Cleared before generate, which can throw: the destructor must not find a name that is
        // already deleted.
        m_name = 0;
    }
    // The new name has no storage yet.
    m_width = 0;
    m_height = 0;
    generate();
}

void GLTexture2D::bind()
{
    // The unit is selected first, since glBindTexture binds to the active unit.
    funcs()->glActiveTexture(GL_TEXTURE0 + m_unit);
    funcs()->glBindTexture(GL_TEXTURE_2D, m_name);
}

void GLTexture2D::loadImageData(void const* data, int width, int height, PixelType format)
{
    checkArea(0, 0, width, height);
    // With 640 x 480 stored, another 640 x 480 picture overwrites the texels in place, while 640 x
    // 481 goes on to new storage.
    if (width == m_width && height == m_height) {
        funcs()->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, GL_UNSIGNED_INT_8_8_8_8_REV, data);
        return;
    }
    // Has to precede the two assignments. If a refused size were recorded, the next call with it
    // would take the update path above into storage that was never made.
    checkStorage(funcs(), width, height);
    m_width = width;
    m_height = height;
    funcs()->glTexImage2D(GL_TEXTURE_2D, 0, internalFormat(funcs(), m_pixelType), width, height, 0, format,
                          GL_UNSIGNED_BYTE, data);
}

// The area must lie inside the existing storage; nothing is allocated and the recorded size stays.
void GLTexture2D::loadSubImageData(void const* data, int x, int y, int width, int height, PixelType format)
{
    checkArea(x, y, width, height);
    funcs()->glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, format, GL_UNSIGNED_INT_8_8_8_8_REV, data);
}

void GLTexture2D::reallocateTexture(int width, int height)
{
    checkArea(0, 0, width, height);
    checkStorage(funcs(), width, height);
    m_width = width;
    m_height = height;
    // Null data reserves the storage and leaves its texels undefined until an upload or a draw
    // fills them.
    funcs()->glTexImage2D(GL_TEXTURE_2D, 0, internalFormat(funcs(), m_pixelType), width, height, 0, m_pixelType,
                          GL_UNSIGNED_BYTE, nullptr);
}

void GLTexture2D::reallocateTexture(int width, int height, PixelType pixelType)
{
    // The overload called below checks again; checking here as well keeps the old pixel type when
    // the size is refused.
    checkArea(0, 0, width, height);
    checkStorage(funcs(), width, height);
    m_pixelType = pixelType;
    reallocateTexture(width, height);
}

} // namespace core::video::effects::face_modifications
