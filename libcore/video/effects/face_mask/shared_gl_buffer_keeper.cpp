#include "libcore/video/effects/face_mask/shared_gl_buffer_keeper.h"

#include "libcore/video/effects/face_mask/help_funcs.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/video_thread_gl_context.h"

#include <QOpenGLContext>

#include <algorithm>

namespace core::video::effects::face_modifications {

IPainter::~IPainter() = default;

SharedGLBufferKeeper::SharedGLBufferKeeper()
    : m_copyTexture(RGBA, 0), m_readBuffer(GLBuffer::pixelBufferToReadFromTexture())
{
    if (core::gl::Functions* const functions = opengl::VideoThreadGlContext::instance()->funcs())
        m_context = functions->context();
    resize(1, 1);
}

SharedGLBufferKeeper::~SharedGLBufferKeeper() = default;

std::shared_ptr<SharedGLBufferKeeper> SharedGLBufferKeeper::shared()
{
    static std::weak_ptr<SharedGLBufferKeeper> current;
    std::shared_ptr<SharedGLBufferKeeper> keeper = current.lock();
    core::gl::Functions* const functions = opengl::VideoThreadGlContext::instance()->isInitialized()
                                               ? opengl::VideoThreadGlContext::instance()->funcs()
                                               : nullptr;
    if (keeper && functions && keeper->m_context == functions->context())
        return keeper;
    keeper = std::make_shared<SharedGLBufferKeeper>();
    current = keeper;
    return keeper;
}

void SharedGLBufferKeeper::registerPainter(IPainter const* painter)
{
    m_requests[painter] = {1, 1};
}

void SharedGLBufferKeeper::requestBufferSize(int width, int height, IPainter const* painter)
{
    m_requests[painter] = {std::max(1, width), std::max(1, height)};
    resizeToRequests(false);
}

void SharedGLBufferKeeper::unregisterPainter(IPainter const* painter)
{
    m_requests.erase(painter);
    resizeToRequests(true);
}

void SharedGLBufferKeeper::resizeToRequests(bool always)
{
    int width = 1;
    int height = 1;
    for (auto const& request : m_requests) {
        width = std::max(width, request.second.first);
        height = std::max(height, request.second.second);
    }
    if (always || width != m_width || height != m_height)
        resize(width, height);
}

void SharedGLBufferKeeper::resize(int width, int height)
{
    m_framebuffer.texture.bind();
    m_framebuffer.texture.reallocateTexture(width, height);
    m_readBuffer.bind();
    m_readBuffer.reallocate(width * height * helpFuncs::samplesPerPixel(m_framebuffer.texture.pixelType()));
    m_readBuffer.unbind();
    m_copyTexture.bind();
    m_copyTexture.reallocateTexture(width, height);
    m_width = width;
    m_height = height;
}

} // namespace core::video::effects::face_modifications
