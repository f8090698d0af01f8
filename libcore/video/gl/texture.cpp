/*
 * Wraps one OpenGL texture name together with what the CPU side knows of it: logical size, last
 * allocated size, formats, unit and fence. OpenGL is reached through glFuncs(), so the calling
 * thread matters when no table was set. The name comes from the constructor or the first bind();
 * allocate() or loadData() then gives it storage, and loadSubData() fills a part. Parameter and
 * storage calls bind nothing themselves, so they change whatever texture is bound on the active
 * unit.
 */
#include "libcore/video/gl/texture.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/fence.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/offscreen_context.h"

#include <QThread>

namespace core::gl {

Texture::Texture(unsigned format, unsigned unit, bool generate)
    : m_format(format), m_internalFormat(format), m_unit(unit)
{
    // Without this the object holds no name until bind() makes one, so it can be built before a
    // context is available.
    if (generate)
        this->generate();
}

Texture::~Texture()
{
    if (m_textureId != 0) {
        // The name can be released only through a function table, so destroy the texture where
        // glFuncs() finds one and the owning context, or one sharing with it, is current.
        Functions* functions = glFuncs();
        if (!functions) {
            VZ_LOG(P7::Error, vz::log::Channel::Gl) << "Error: unable to delete texture (without context)";
        } else {
            functions->glDeleteTextures(1, &m_textureId);
            m_textureId = 0;
        }
    }
    m_fence.reset();
}

std::uint32_t Texture::width() const
{
    return m_width;
}

std::uint32_t Texture::height() const
{
    return m_height;
}

QSize Texture::size() const
{
    return QSize(int(m_width), int(m_height));
}

void Texture::setSize(QSize const& size)
{
    setSize(unsigned(size.width()), unsigned(size.height()));
}

void Texture::setSize(unsigned int width, unsigned int height)
{
    // Changes the logical size only; the storage and allocatedSize() stay as they are until
    // storage is specified again.
    m_width = width;
    m_height = height;
}

void Texture::setClearColor(QColor const& color)
{
    m_clearColor = color;
}

QColor Texture::clearColor() const
{
    return m_clearColor;
}

void Texture::setNeedClearing(bool need)
{
    m_needClearing = need;
}

bool Texture::isNeedClearing() const
{
    return m_needClearing;
}

void Texture::bind()
{
    if (m_textureId == 0)
        generate();
    if (Functions* functions = glFuncs())
        functions->glActiveAndBind2DTexture(m_textureId, GL_TEXTURE0 + m_unit);
    m_bound = true;
}

void Texture::unbind()
{
    m_bound = false;
    if (Functions* functions = glFuncs())
        functions->glActiveAndBind2DTexture(0, GL_TEXTURE0 + m_unit);
}

void Texture::generate()
{
    Functions* functions = glFuncs();
    if (!functions)
        return;
    // Setting parameters needs the new name bound, so the earlier state decides what is left
    // behind. On a first bind() the flag is still false: the unit is cleared at the end here, and
    // bind() then binds the name itself.
    bool const wasBound = m_bound;
    functions->glGenTextures(1, &m_textureId);
    functions->glActiveAndBind2DTexture(m_textureId, GL_TEXTURE0 + m_unit);
    functions->glTexParameteri(m_target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // OpenGL's default minifying filter reads mipmaps; with only level 0 specified, the texture
    // would be incomplete and could not be sampled properly.
    functions->glTexParameteri(m_target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    functions->glTexParameteri(m_target, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    functions->glTexParameteri(m_target, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
    GLfloat const border[4] = {0.f, 0.f, 0.f, 0.f};
    // OpenGL ES 3.0 has no border colour; the call would only raise an error there.
    if (functions->version() > 3)
        functions->glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    if (!wasBound)
        functions->glActiveAndBind2DTexture(0, GL_TEXTURE0 + m_unit);
}

void Texture::setUnit(unsigned unit)
{
    // Takes effect at the next bind(). Call unbind() before changing the unit, because unbind()
    // clears the unit stored at that time and would leave the old one bound.
    m_unit = unit;
}

unsigned Texture::unit() const
{
    return m_unit;
}

void Texture::setFunctions(Functions* functions)
{
    // The table is not owned and must outlive its use here, destructor included. Null returns to
    // the lookup by thread.
    m_functions = functions;
}

Functions* Texture::glFuncs() const
{
    if (m_functions)
        return m_functions;
    // Looked up afresh on each call, so the same texture may get different tables on different
    // threads.
    OffscreenContext* context = currentContext(QThread::currentThread());
    return context ? context->functions() : nullptr;
}

GLuint Texture::textureId() const
{
    return m_textureId;
}

unsigned Texture::format() const
{
    return m_format;
}

unsigned Texture::internalFormat() const
{
    return m_internalFormat;
}

unsigned Texture::pixelType() const
{
    return m_pixelType;
}

void Texture::setPixelType(unsigned type)
{
    m_pixelType = type;
}

QSize Texture::allocatedSize() const
{
    return QSize(m_allocatedWidth, m_allocatedHeight);
}

void Texture::setMinMagFilter(int filter)
{
    if (Functions* functions = glFuncs()) {
        // One value serves both filters, so it must be GL_NEAREST or GL_LINEAR: magnification
        // accepts no mipmap filter.
        functions->glTexParameteri(m_target, GL_TEXTURE_MAG_FILTER, filter);
        functions->glTexParameteri(m_target, GL_TEXTURE_MIN_FILTER, filter);
    }
}

void Texture::setDefaultParams()
{
    if (Functions* functions = glFuncs()) {
        functions->glTexParameteri(m_target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        functions->glTexParameteri(m_target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        functions->glTexParameteri(m_target, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
        functions->glTexParameteri(m_target, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
    }
}

void Texture::resetMipMapLevel()
{
    if (Functions* functions = glFuncs()) {
        // Limits sampling to level 0, which makes the texture complete without any further levels.
        functions->glTexParameteri(m_target, GL_TEXTURE_BASE_LEVEL, 0);
        functions->glTexParameteri(m_target, GL_TEXTURE_MAX_LEVEL, 0);
    }
}

void Texture::allocate(int width, int height, unsigned format, unsigned pixelType)
{
    setSize(unsigned(width), unsigned(height));
    // m_internalFormat keeps the constructor's value, so a new format here changes how pixels are
    // described for transfer, not how they are stored.
    m_format = format;
    m_pixelType = pixelType;
    if (Functions* functions = glFuncs())
        functions->glTexImage2D(m_target, 0, GLint(m_internalFormat), width, height, 0, format, pixelType, nullptr);
    m_allocatedWidth = width;
    m_allocatedHeight = height;
}

void Texture::allocate(int width, int height)
{
    setSize(unsigned(width), unsigned(height));
    // An empty size keeps the old storage: after 640x480, allocate(0, 0) gives size() 0x0 while
    // allocatedSize() still says 640x480.
    if (width == 0 || height == 0)
        return;
    if (Functions* functions = glFuncs())
        functions->glTexImage2D(m_target, 0, GLint(m_internalFormat), width, height, 0, m_format, m_pixelType, nullptr);
    m_allocatedWidth = width;
    m_allocatedHeight = height;
}

void Texture::allocate(QSize const& size)
{
    allocate(size.width(), size.height());
}

bool Texture::loadData(unsigned format, int width, int height, unsigned pixelType, void const* data)
{
    Functions* functions = glFuncs();
    if (!functions)
        return false;
    // The comparison uses the logical size and the pixel type; a different format alone does not
    // lead to new storage. A second 640x480 frame of the same type overwrites the first in place,
    // while a 1280x720 one takes the path below.
    if (pixelType == m_pixelType && QSize(width, height) == size()) {
        if (functions->version() > 2)
            return functions->glTexSubImage2D(m_target, 0, 0, 0, width, height, format, pixelType, data);
        functions->glTexImage2D(m_target, 0, GLint(m_internalFormat), width, height, 0, format, pixelType, data);
        return true;
    }
    setSize(unsigned(width), unsigned(height));
    m_pixelType = pixelType;
    m_allocatedWidth = width;
    m_allocatedHeight = height;
    functions->glTexImage2D(m_target, 0, GLint(m_internalFormat), width, height, 0, format, pixelType, data);
    return true;
}

bool Texture::loadSubData(unsigned format, int x, int y, int width, int height, unsigned pixelType, void const* data)
{
    if (pixelType != m_pixelType)
        return false;
    // The far edge may touch the border: in a texture 100 wide, x = 60 with width 40 gives 100 and
    // passes, while width 41 gives 101 and is refused.
    if (x + width > int(m_width) || y + height > int(m_height))
        return false;
    Functions* functions = glFuncs();
    if (!functions)
        return false;
    return functions->glTexSubImage2D(m_target, 0, x, y, width, height, format, pixelType, data);
}

void Texture::setFence(QSharedPointer<Fence> const& fence)
{
    // Replaces any earlier fence; a null pointer makes isReady() true again.
    m_fence = fence;
}

QSharedPointer<Fence> Texture::getFence() const
{
    return m_fence;
}

bool Texture::isReady() const
{
    return m_fence.isNull() || m_fence->isReady();
}

} // namespace core::gl
