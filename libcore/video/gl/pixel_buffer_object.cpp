/*
 * Wraps one OpenGL buffer object for pixel transfer, along with the texture size and fence that
 * belong to the transfer in progress. A caller binds it, sets its size, then maps and unmaps it;
 * the fence tells when the GPU has finished with it. Without a function table the OpenGL steps are
 * skipped and the bookkeeping still runs.
 */
#include "libcore/video/gl/pixel_buffer_object.h"

#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/fence.h"
#include "libcore/video/gl/functions.h"

#include <QOpenGLContext>

namespace core::gl {

PixelBufferObject::PixelBufferObject(unsigned target, Functions* functions)
    : m_functions(functions ? functions : getFunctions(QOpenGLContext::currentContext())),
      m_contextTable(functions == nullptr), m_target(target)
{
    if (m_functions)
        m_functions->glGenBuffers(1, &m_id);
}

PixelBufferObject::~PixelBufferObject()
{
    // The context it was made on may be gone with its table (a layer's read-back buffers end wherever the layer
    // does); buffers belong to the share group, so the one current now deletes it, and with none it stays.
    if (m_contextTable)
        m_functions = getFunctions(QOpenGLContext::currentContext());
    if (m_mapped && m_functions)
        unmap();
    if (m_id != 0 && m_functions)
        m_functions->glDeleteBuffers(1, &m_id);
    m_fence.reset();
}

void PixelBufferObject::bind()
{
    if (m_functions)
        m_functions->glBindBuffer(m_target, m_id);
}

void PixelBufferObject::unbind()
{
    if (m_functions)
        m_functions->glBindBuffer(m_target, 0);
}

void PixelBufferObject::setByteSize(unsigned long size)
{
    // The size starts at 0, so the first non-zero size allocates and repeating it keeps both
    // storage and contents.
    if (size == m_byteSize)
        return;
    m_byteSize = size;
    // Uploads are written by the CPU and read-backs are read by it; the usage hint follows that
    // direction.
    GLenum const usage = m_target == GL_PIXEL_UNPACK_BUFFER ? GL_DYNAMIC_DRAW : GL_DYNAMIC_READ;
    // The null data pointer allocates storage with undefined contents, so a resize drops what the
    // buffer held.
    if (m_functions)
        m_functions->glBufferData(m_target, GLsizeiptr(size), nullptr, usage);
}

unsigned long PixelBufferObject::getByteSize() const
{
    return m_byteSize;
}

void* PixelBufferObject::map(unsigned access)
{
    if (m_mapped)
        unmap();
    m_mapped = true;
    if (!m_functions)
        return nullptr;
    // Maps the whole buffer from byte 0. OpenGL rejects a zero length, so setByteSize must come
    // before.
    return m_functions->glMapBufferRange(m_target, 0, GLsizeiptr(m_byteSize), access);
}

bool PixelBufferObject::unmap()
{
    if (!m_mapped)
        return false;
    // Cleared before the OpenGL call, so a false from glUnmapBuffer still leaves the object
    // counted as unmapped.
    m_mapped = false;
    return m_functions && m_functions->glUnmapBuffer(m_target);
}

void PixelBufferObject::setTextureSize(QSize const& size)
{
    m_textureSize = size;
}

QSize PixelBufferObject::textureSize() const
{
    return m_textureSize;
}

void PixelBufferObject::setFence(QSharedPointer<Fence> const& fence)
{
    m_fence = fence;
}

QSharedPointer<Fence> PixelBufferObject::getFence() const
{
    return m_fence;
}

bool PixelBufferObject::isReady() const
{
    return m_fence.isNull() || m_fence->isReady();
}

bool PixelBufferObject::waitSync(unsigned long long timeoutNs, unsigned flags) const
{
    return m_fence.isNull() || m_fence->waitSync(timeoutNs, flags);
}

bool PixelBufferObject::sleepSync(unsigned long long timeoutNs, unsigned flags) const
{
    return m_fence.isNull() || m_fence->sleepSync(timeoutNs, flags);
}

} // namespace core::gl
