/*
 * Wraps a texture pointer and an ownership flag as a video sample, passing size and clearing
 * requests on to the texture. The flag decides whether letting go of the texture also deletes it.
 * Without a texture the size is 0 by 0, and resize and clear change nothing.
 */
#include "libcore/media/texture_sample.h"

#include "libcore/media/i_texture.h"

#include <stdexcept>

namespace core::media {

TextureSample::TextureSample(ITexture* texture, bool ownsTexture)
    : IVideoSample(VideoSampleType::Texture), m_texture(texture), m_ownsTexture(ownsTexture)
{}

TextureSample::~TextureSample()
{
    freeTexture();
}

void TextureSample::setTexture(ITexture* texture, bool ownsTexture)
{
    // Setting the texture the sample already holds only changes who owns it.
    if (texture != m_texture) {
        // Must run before the flag is overwritten below: the old texture is deleted or kept by its
        // own ownership, not by that of the new one.
        freeTexture();
        m_texture = texture;
    }
    m_ownsTexture = ownsTexture;
}

void TextureSample::freeTexture()
{
    ITexture* const texture = m_texture;
    // Cleared before the delete, so the sample never points at a dying texture and a second call
    // finds null.
    m_texture = nullptr;
    if (m_ownsTexture) {
        delete texture;
    }
}

QSize TextureSample::size() const
{
    return m_texture ? m_texture->size() : QSize(0, 0);
}

QRectF TextureSample::rectF() const
{
    return QRectF(rect());
}

QRect TextureSample::rect() const
{
    return QRect(QPoint(0, 0), size());
}

void TextureSample::resize(QSize const& size)
{
    // Checked even when there is no texture to resize. Zero passes.
    if (size.width() < 0 || size.height() < 0) {
        throw std::invalid_argument("Sample size must not be negative.");
    }
    if (m_texture) {
        m_texture->setSize(size);
    }
}

void TextureSample::clear(QColor const& color)
{
    if (m_texture) {
        m_texture->setClearColor(color);
        m_texture->setNeedClearing(true);
    }
}

bool TextureSample::isValid() const
{
    return m_texture && m_texture->width() != 0 && m_texture->height() != 0;
}

PixelFormat TextureSample::format() const
{
    // Every back-end keeps its textures in the standard 32-bit layout.
    return PixelFormat::ARGB32;
}

} // namespace core::media
