/*
 * Cycles through a ring of pixel buffers with one cursor, m_current. startDownloading() fills the
 * buffer at the cursor and moves on, which leaves the cursor at the oldest download, the one
 * waitLatestReady() and copyLatestReady() use. With three buffers, the third start brings the
 * cursor back to the first frame.
 */
#include "libcore/video/gl/transfer/pbo_image_downloader.h"

#include "libcore/media/texture_sample.h"
#include "libcore/video/gl/bindable.h"
#include "libcore/video/gl/pixel_buffer_object.h"
#include "libcore/video/gl/texture.h"
#include "libcore/video/gl/transfer/texture_downloader.h"

#include <QImage>

#include <algorithm>
#include <cstring>

namespace core::gl {

namespace {

std::unique_ptr<PixelBufferObject> newPackBuffer()
{
    return std::make_unique<PixelBufferObject>(GL_PIXEL_PACK_BUFFER, nullptr);
}

} // namespace

PBOImageDownloader::PBOImageDownloader() : m_downloader(std::make_unique<TextureDownloader>())
{
    m_buffers.push_back(newPackBuffer());
    m_current = m_buffers.begin();
}

PBOImageDownloader::~PBOImageDownloader() = default;

void PBOImageDownloader::setBufferCount(unsigned int count)
{
    std::size_t const wanted = std::max(count, 1u);
    // New buffers go in at the cursor and are used first, so downloads already in the ring are
    // overwritten last.
    while (m_buffers.size() < wanted)
        m_current = m_buffers.insert(m_current, newPackBuffer());
    while (m_buffers.size() > wanted) {
        // Shrinking drops the oldest download first. At least one buffer remains, so wrapping to
        // begin() gives a valid cursor.
        m_current = m_buffers.erase(m_current);
        if (m_current == m_buffers.end())
            m_current = m_buffers.begin();
    }
}

void PBOImageDownloader::startDownloading(std::shared_ptr<media::IVideoSample>& sample)
{
    // This extra reference keeps the sample and its texture alive for the whole call.
    std::shared_ptr<media::IVideoSample> const held = sample;
    auto const* const textureSample = dynamic_cast<media::TextureSample const*>(held.get());
    auto* const texture = textureSample ? dynamic_cast<Texture*>(textureSample->texture()) : nullptr;
    if (!texture)
        return;
    PixelBufferObject* const buffer = m_current->get();
    buffer->setTextureSize(texture->size());
    m_downloader->download(texture, buffer);
    shiftPBO();
}

bool PBOImageDownloader::waitLatestReady(unsigned long long timeoutNs)
{
    PixelBufferObject* const buffer = m_current->get();
    bool const ready = buffer->sleepSync(timeoutNs, GL_SYNC_FLUSH_COMMANDS_BIT);
    // The fence is dropped only once it has signalled; after a timeout it stays, so the caller can
    // wait again.
    if (ready)
        buffer->setFence({});
    return ready;
}

bool PBOImageDownloader::copyLatestReady(QImage& image)
{
    PixelBufferObject* const buffer = m_current->get();
    QSize const size = buffer->textureSize();
    // A buffer that no download has sized yet ends here, as happens while a grown ring is still
    // filling.
    if (size.isEmpty())
        return false;
    Bind bound(buffer);
    auto const* const bytes = static_cast<char const*>(buffer->map(GL_MAP_READ_BIT));
    if (bytes) {
        if (image.isNull() || image.size() != size)
            image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        // Never more than the image holds, whatever the buffer was last sized for.
        auto const count = std::min<unsigned long long>(buffer->getByteSize(), image.sizeInBytes());
        // bits() detaches the image first, so copies of it handed out earlier keep their pixels.
        std::memcpy(image.bits(), bytes, count);
    }
    buffer->unmap();
    return bytes != nullptr;
}

void PBOImageDownloader::shiftPBO()
{
    if (++m_current == m_buffers.end())
        m_current = m_buffers.begin();
}

unsigned int PBOImageDownloader::bufferCount() const
{
    return static_cast<unsigned int>(m_buffers.size());
}

} // namespace core::gl
