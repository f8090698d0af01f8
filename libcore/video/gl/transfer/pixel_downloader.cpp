#include "libcore/video/gl/transfer/pixel_downloader.h"

#include "libcore/video/gl/bindable.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/framebuffer.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/pixel_buffer_object.h"
#include "libcore/video/gl/texture.h"

#include <QColor>
#include <QOpenGLContext>
#include <QPoint>

#include <cstdint>
#include <cstring>

namespace core::gl {

namespace {

// Room for one BGRA pixel of any component type OpenGL reads (four floats at most).
constexpr unsigned long pixelReadBytes = 16;

} // namespace

PixelDownloader::PixelDownloader(Framebuffer* framebuffer)
    : m_functions(getFunctions(QOpenGLContext::currentContext())),
      m_framebuffer(framebuffer ? framebuffer : new Framebuffer()), m_ownsFramebuffer(framebuffer == nullptr),
      m_buffer(std::make_unique<PixelBufferObject>(GL_PIXEL_PACK_BUFFER, nullptr))
{}

PixelDownloader::~PixelDownloader()
{
    if (m_ownsFramebuffer)
        delete m_framebuffer;
}

QColor PixelDownloader::getPixel(QPoint const& point, media::ITexture* texture)
{
    QColor color(0, 0, 0, 255);
    auto* const glTexture = dynamic_cast<Texture*>(texture);
    if (!glTexture || !m_functions || point.x() < 0 || point.y() < 0 ||
        point.x() >= static_cast<int>(glTexture->width()) || point.y() >= static_cast<int>(glTexture->height()))
        return color;

    // The read and the copy out of the buffer both happen here, so the answer is the pixel asked for; mapping the
    // buffer waits for the read to land.
    glTexture->bind();
    unsigned char value[4] = {0, 0, 0, 0};
    {
        Bind framebuffer(m_framebuffer);
        m_framebuffer->attachTexture(glTexture);
        Bind buffer(m_buffer.get());
        m_buffer->setByteSize(pixelReadBytes);
        m_functions->glReadPixels(point.x(), point.y(), 1, 1, GL_BGRA, glTexture->pixelType(), nullptr);
        m_framebuffer->detachTexture();
        if (auto const* const bytes = static_cast<unsigned char const*>(m_buffer->map(GL_MAP_READ_BIT)))
            std::memcpy(value, bytes, sizeof value);
        m_buffer->unmap();
    }
    glTexture->unbind();
    color.setRgb(value[2], value[1], value[0], value[3]);
    return color;
}

} // namespace core::gl
