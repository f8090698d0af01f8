/*
 * Starts a copy of a texture into a pixel buffer without waiting for it: the texture is attached
 * to a framebuffer, read into the bound buffer, and a fence is left for the caller to wait on. The
 * framebuffer is made on the first download and kept for later ones. Construction needs the
 * context current, because the function table is taken from it.
 */
#include "libcore/video/gl/transfer/texture_downloader.h"

#include "libcore/video/gl/bindable.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/fence.h"
#include "libcore/video/gl/framebuffer.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/pixel_buffer_object.h"
#include "libcore/video/gl/texture.h"
#include "libcore/video/gl/utils.h"

#include <QOpenGLContext>
#include <QSharedPointer>

namespace core::gl {

TextureDownloader::TextureDownloader() : m_functions(getFunctions(QOpenGLContext::currentContext())) {}

TextureDownloader::~TextureDownloader() = default;

bool TextureDownloader::download(Texture* texture, PixelBufferObject* buffer)
{
    if (!texture || !buffer || texture->width() == 0 || texture->height() == 0 || !m_functions)
        return false;
    if (!m_framebuffer)
        m_framebuffer = std::make_unique<Framebuffer>();

    Bind framebuffer(m_framebuffer.get());
    texture->bind();
    texture->setDefaultParams();
    texture->resetMipMapLevel();
    m_framebuffer->attachTexture(texture);

    int const width = static_cast<int>(texture->width());
    int const height = static_cast<int>(texture->height());
    {
        Bind bound(buffer);
        // Sized for what is read (BGRA, four bytes a pixel), whatever the texture's own format: a one-channel
        // texture would otherwise get a buffer too small for the read.
        buffer->setByteSize(static_cast<unsigned long>(width) * static_cast<unsigned long>(height) *
                            static_cast<unsigned long>(getFormatPixelSize(GL_BGRA)));
        buffer->setTextureSize(texture->size());
        // With a pack buffer bound, the null pointer is an offset of 0 into it, so the call can
        // return before the pixels have arrived.
        m_functions->glReadPixels(0, 0, width, height, GL_BGRA, getOptimalPixelType(GL_RGBA), nullptr);
        // Made after the read has been issued, since a fence covers only the commands before it.
        buffer->setFence(QSharedPointer<Fence>::create());
    }
    m_framebuffer->detachTexture();
    texture->unbind();
    return true;
}

} // namespace core::gl
