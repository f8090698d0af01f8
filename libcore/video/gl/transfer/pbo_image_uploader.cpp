/*
 * Copies a QImage into an OpenGL texture by checking it, sizing the texture, handing the pixels to
 * a TextureUploader and then stepping to the next pixel buffer. The buffers form a ring with one
 * shared position, so a wait for readiness looks at the buffer that the next upload will write.
 * With no buffers there is no step and the pixels go to the texture directly.
 */
#include "libcore/video/gl/transfer/pbo_image_uploader.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/gl/bindable.h"
#include "libcore/video/gl/pixel_buffer_object.h"
#include "libcore/video/gl/texture.h"
#include "libcore/video/gl/utils.h"

#include <QImage>
#include <QSize>
#include <QTextStream>

namespace core::gl {

PBOImageUploader::PBOImageUploader(Functions* functions, int bufferCount)
    : m_functions(functions), m_uploader(functions)
{
    for (int i = 0; i < bufferCount; ++i)
        m_buffers.push_back(std::make_unique<PixelBufferObject>(GL_PIXEL_UNPACK_BUFFER, functions));
    // On a little-endian machine ARGB32 lies in memory as blue, green, red, alpha, which is
    // GL_BGRA in bytes.
    m_uploader.setInputFormat(GL_BGRA);
    m_uploader.setUnpackAlignment(4);
}

PBOImageUploader::~PBOImageUploader() = default;

bool PBOImageUploader::upload(QImage const& image, media::ITexture* texture)
{
    if (image.isNull() || !texture)
        return false;
    if (image.format() != QImage::Format_ARGB32_Premultiplied) {
        VZ_LOG(P7::Warning, logName()) << "PBOImageUploader: image format not tested/implemented";
        return false;
    }
    auto* const glTexture = dynamic_cast<Texture*>(texture);
    if (!glTexture)
        return false;
    prepareTexture(glTexture, image.size());
    bool const result = uploadData(image, glTexture);
    if (!m_buffers.empty())
        shiftPBOs();
    return result;
}

bool PBOImageUploader::waitReady(unsigned long long timeoutNs)
{
    PixelBufferObject* const buffer = currentPBO();
    return buffer && buffer->waitSync(timeoutNs, 0);
}

PixelBufferObject* PBOImageUploader::currentPBO()
{
    if (m_buffers.empty())
        return nullptr;
    if (m_index >= m_buffers.size())
        m_index = m_buffers.size() - 1;
    return m_buffers[m_index].get();
}

void PBOImageUploader::prepareTexture(Texture* texture, QSize const& size)
{
    texture->setSize(size);
    // Storage is reallocated only when the size differs, so a run of equally sized images reuses
    // it.
    if (texture->allocatedSize() != size) {
        Bind bound(texture);
        texture->allocate(size);
    }
}

bool PBOImageUploader::uploadData(QImage const& image, Texture* texture)
{
    // Premultiplied ARGB32 rows are always width x 4 bytes, so no stride is needed.
    return m_uploader.upload(texture, currentPBO(), image.width(), image.height(), 0, image.constBits());
}

void PBOImageUploader::shiftPBOs()
{
    // With three buffers the index runs 0, 1, 2, 0, so a buffer is written again only after the
    // other two.
    if (!m_buffers.empty())
        m_index = (m_index + 1) % m_buffers.size();
}

} // namespace core::gl
