#pragma once

#include "libcore/video/gl/bindable.h"

#include <qopengl.h>

#include <QSharedPointer>
#include <QSize>

#include <cstdint>

namespace core::gl {

class Fence;
class Functions;

// A buffer for asynchronous pixel transfer: GL_PIXEL_UNPACK_BUFFER uploads, GL_PIXEL_PACK_BUFFER read-backs.
// setByteSize, map and unmap act on the buffer bound to the target, so the caller binds first.
class PixelBufferObject : public IBindable
{
public:
    // A null table means the current context's.
    PixelBufferObject(unsigned target, Functions* functions);
    ~PixelBufferObject() override;

    PixelBufferObject(PixelBufferObject const&) = delete;
    PixelBufferObject& operator=(PixelBufferObject const&) = delete;

    void bind() override;
    void unbind() override;

    // No call when the size is the current one.
    void setByteSize(unsigned long size);
    unsigned long getByteSize() const;
    // Unmaps an earlier mapping first; null when mapping is unavailable (the buffer still counts as mapped).
    void* map(unsigned access);
    // False, without a call, when not mapped.
    bool unmap();
    bool isMapped() const { return m_mapped; }

    void setTextureSize(QSize const& size);
    QSize textureSize() const;

    void setFence(QSharedPointer<Fence> const& fence);
    QSharedPointer<Fence> getFence() const;
    // Each true without a fence, else the fence's own answer.
    bool isReady() const;
    bool waitSync(unsigned long long timeoutNs, unsigned flags) const;
    bool sleepSync(unsigned long long timeoutNs, unsigned flags) const;

    GLenum target() const { return m_target; }
    GLuint id() const { return m_id; }
    Functions* functions() const { return m_functions; }

private:
    Functions* m_functions = nullptr;
    // Made with the table of the context current then: deleted through the one current when it goes.
    bool m_contextTable = false;
    GLenum m_target = 0;
    GLuint m_id = 0;
    std::uint64_t m_byteSize = 0;
    QSharedPointer<Fence> m_fence;
    QSize m_textureSize{0, 0};
    bool m_mapped = false;
};

} // namespace core::gl
