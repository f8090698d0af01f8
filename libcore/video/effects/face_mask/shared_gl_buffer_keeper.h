#pragma once

#include "libcore/video/effects/face_mask/gl_buffer.h"
#include "libcore/video/effects/face_mask/gl_framebuffer.h"
#include "libcore/video/effects/face_mask/gl_texture_2d.h"

#include <map>
#include <memory>
#include <utility>

class QOpenGLContext;

namespace core::video::effects::face_modifications {

// Its address names one painter among those sharing the keeper's objects.
class IPainter
{
public:
    virtual ~IPainter();
};

// The framebuffer, copy texture and read-back buffer that every face-mask texturer of one OpenGL context shares,
// sized to the largest frame any registered painter asked for (each dimension apart, at least 1 x 1), so a second
// mask on the same frame costs no new storage.
//
// Threads: made, used and destroyed on the thread whose context is current for the engine's
// opengl::VideoThreadGlContext; no locks.
class SharedGLBufferKeeper
{
public:
    // Throws what the wrappers throw ("Functions init failed", "framebuffer error").
    SharedGLBufferKeeper();
    ~SharedGLBufferKeeper();

    SharedGLBufferKeeper(SharedGLBufferKeeper const&) = delete;
    SharedGLBufferKeeper& operator=(SharedGLBufferKeeper const&) = delete;

    // The keeper of the engine context current now: the texturers hold it, so it lives while any of them does and
    // a context made again gets a keeper of its own. Throws as the constructor does.
    static std::shared_ptr<SharedGLBufferKeeper> shared();

    // Adds the painter (or finds it) with a 1 x 1 request; the shared objects are not resized.
    void registerPainter(IPainter const* painter);
    // Resizes only when the shared size changes.
    void requestBufferSize(int width, int height, IPainter const* painter);
    // Always resizes to what the remaining painters asked for.
    void unregisterPainter(IPainter const* painter);

    GLFramebuffer& framebuffer() { return m_framebuffer; }
    GLTexture2D& texture2D() { return m_copyTexture; }
    GLBuffer& pixelReadBuffer() { return m_readBuffer; }
    int bufferWidth() const { return m_width; }
    int bufferHeight() const { return m_height; }
    int painterCount() const { return int(m_requests.size()); }

private:
    void resizeToRequests(bool always);
    void resize(int width, int height);

    GLFramebuffer m_framebuffer;
    GLTexture2D m_copyTexture;
    GLBuffer m_readBuffer;
    std::map<IPainter const*, std::pair<int, int>> m_requests;
    int m_width = 1;
    int m_height = 1;
    QOpenGLContext* m_context = nullptr;
};

} // namespace core::video::effects::face_modifications
