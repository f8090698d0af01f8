/*
 * Adapts samples and textures of the media interfaces to Painter, which does the drawing. Each
 * call unwraps the Metal texture and passes it on with the stored layer transform, so a transform
 * must be set before the draws it is meant for.
 */
#include "libcore/video/metal/painter/texture_painter.h"

#include "libcore/media/texture_sample.h"
#include "libcore/video/metal/painter/i_painter_filter.h"
#include "libcore/video/metal/painter/painter.h"
#include "libcore/video/metal/texture.h"

namespace core::video::metal {

namespace {

// Null for a null sample too, since dynamic_cast of a null pointer gives null.
Texture* textureOf(media::IVideoSample const* sample)
{
    auto const* const textureSample = dynamic_cast<media::TextureSample const*>(sample);
    return textureSample ? metalTexture(textureSample->texture()) : nullptr;
}

} // namespace

TexturePainter::TexturePainter(RenderContext* context, Texture* target)
    : m_painter(std::make_unique<Painter>(context, target))
{}

TexturePainter::~TexturePainter() = default;

void TexturePainter::drawSample(QRectF const& target, std::shared_ptr<media::IVideoSample> const& sample,
                                QRect* outRect)
{
    // Held for the draw, so that another thread letting go of the frame cannot take the texture away meanwhile.
    std::shared_ptr<media::IVideoSample> const held = sample;
    // Without a texture the call ends here and outRect keeps the value the caller gave it.
    if (Texture* const texture = textureOf(held.get()))
        m_painter->drawFrame(texture, target, m_transform, outRect);
}

void TexturePainter::drawSample(QRectF const& target, std::shared_ptr<media::IVideoSample> const& sample,
                                QRectF const& source, QRect* outRect)
{
    std::shared_ptr<media::IVideoSample> const held = sample;
    if (Texture* const texture = textureOf(held.get()))
        m_painter->drawFrame(texture, target, source, m_transform, outRect);
}

void TexturePainter::drawNoise(QRectF const& target, QRect* outRect)
{
    // A layer transform that is not also an IPainterFilter gives null, and the noise is drawn
    // without a filter.
    m_painter->drawNoise(target, dynamic_cast<IPainterFilter*>(m_transform.gpuLayerTransform), outRect);
}

void TexturePainter::setLayerTransform(LayerTransform const& transform)
{
    // The copy keeps gpuLayerTransform as a plain pointer, so its object must outlive the draws
    // that use it.
    m_transform = transform;
}

LayerTransform TexturePainter::layerTransform() const
{
    return m_transform;
}

void TexturePainter::resetTexture(media::ITexture* texture)
{
    if (Texture* const target = metalTexture(texture))
        m_painter->resetOutputTexture(target);
}

Texture* TexturePainter::target() const
{
    return m_painter->target();
}

} // namespace core::video::metal
