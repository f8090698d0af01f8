/*
 * Wraps one OpenGL buffer object from name generation to deletion and remembers the byte size last
 * given to it. Storage comes from loadData or reallocate; until then the size is 0 and the
 * whole-buffer maps return null. The recorded size belongs to this object while OpenGL acts on
 * whatever is bound to the target, so the two agree only if this buffer is bound before each call.
 */
#include "libcore/video/effects/face_mask/gl_buffer.h"

#include "libcore/video/gl/functions.h"

#include <stdexcept>
#include <utility>

namespace core::video::effects::face_modifications {

namespace {

void checkSize(int size)
{
    if (size < 0)
        throw std::invalid_argument("Negative buffer size");
}

} // namespace

GLBuffer::GLBuffer(BufferTarget target, BufferDataType usage) : m_target(target), m_usage(usage)
{
    funcs()->glGenBuffers(1, &m_name);
    if (m_name == 0)
        throw std::runtime_error("Buffer generation failed");
}

GLBuffer::~GLBuffer()
{
    // A moved-from buffer holds name 0 and owns nothing to delete.
    if (m_name != 0)
        funcs()->glDeleteBuffers(1, &m_name);
}

GLBuffer::GLBuffer(GLBuffer&& other) noexcept
    : OpenGLType(std::move(other)), m_target(other.m_target), m_usage(other.m_usage),
      m_name(std::exchange(other.m_name, 0)), m_size(other.m_size)
{}

GLBuffer& GLBuffer::operator=(GLBuffer&& other) noexcept
{
    OpenGLType::operator=(std::move(other));
    m_target = other.m_target;
    m_usage = other.m_usage;
    m_size = other.m_size;
    // A swap needs no OpenGL call and keeps the name intact even on self-assignment.
    std::swap(m_name, other.m_name);
    return *this;
}

// While this buffer is bound, the data pointer of a texture upload is read as an offset into it.
GLBuffer GLBuffer::pixelBufferToWriteInTexture()
{
    return GLBuffer(PixelUnpackBuffer, StreamDraw);
}

GLBuffer GLBuffer::pixelBufferToReadFromTexture()
{
    return GLBuffer(PixelPackBuffer, StreamRead);
}

void GLBuffer::bind()
{
    funcs()->glBindBuffer(m_target, m_name);
}

void GLBuffer::unbind()
{
    funcs()->glBindBuffer(m_target, 0);
}

void GLBuffer::loadData(void const* data, int size)
{
    checkSize(size);
    m_size = size;
    funcs()->glBufferData(m_target, size, data, m_usage);
}

void GLBuffer::loadData(void const* data, int size, BufferDataType usage)
{
    // Checked before the usage is stored, so a refused size leaves the earlier usage in place.
    checkSize(size);
    m_usage = usage;
    loadData(data, size);
}

void GLBuffer::reallocate(int size)
{
    checkSize(size);
    // A null pointer asks for new storage with undefined contents; what the buffer held is gone.
    funcs()->glBufferData(m_target, size, nullptr, m_usage);
    m_size = size;
}

void GLBuffer::reallocate(int size, BufferDataType usage)
{
    checkSize(size);
    m_usage = usage;
    reallocate(size);
}

std::uint8_t* GLBuffer::map(int offset, int length, GLbitfield access)
{
    // OpenGL would only raise an error for these; the caller sees the refusal as a null pointer instead.
    if (offset < 0 || length <= 0)
        return nullptr;
    return static_cast<std::uint8_t*>(funcs()->glMapBufferRange(m_target, offset, length, access));
}

std::uint8_t* GLBuffer::mapToWrite()
{
    return map(0, m_size, GL_MAP_WRITE_BIT);
}

std::uint8_t* GLBuffer::mapToWrite(int length)
{
    return map(0, length, GL_MAP_WRITE_BIT);
}

std::uint8_t* GLBuffer::mapToWrite(int offset, int length)
{
    return map(offset, length, GL_MAP_WRITE_BIT);
}

std::uint8_t* GLBuffer::mapToRead()
{
    return map(0, m_size, GL_MAP_READ_BIT);
}

std::uint8_t* GLBuffer::mapToRead(int length)
{
    return map(0, length, GL_MAP_READ_BIT);
}

std::uint8_t* GLBuffer::mapToRead(int offset, int length)
{
    return map(offset, length, GL_MAP_READ_BIT);
}

// Pointers from the map calls are invalid after this, and OpenGL must not draw from the buffer or
// fill it before.
void GLBuffer::unmap()
{
    funcs()->glUnmapBuffer(m_target);
}

} // namespace core::video::effects::face_modifications
