/*
 * Draws video frames or a noise picture into one target texture through a framebuffer and a
 * painter it owns. The short drawSample fills in the whole frame as source and passes on to the
 * long one, which chooses between noise and a frame. The stored target and layer transform are
 * read at draw time, so a change to either takes effect from the next draw.
 */
#include "libcore/video/gl/painter/texture_painter.h"

#include "libcore/media/texture_sample.h"
#include "libcore/video/gl/framebuffer.h"
#include "libcore/video/gl/painter/painter.h"
#include "libcore/video/gl/texture.h"

namespace core::gl {

// The painter receives the framebuffer's raw pointer, so the framebuffer must be made first; the
// header's member order ensures that.
TexturePainter::TexturePainter(media::ITexture* target)
    : m_framebuffer(std::make_unique<Framebuffer>()), m_painter(std::make_unique<Painter>(m_framebuffer.get())),
      m_target(dynamic_cast<Texture*>(target))
{}

TexturePainter::~TexturePainter()
{
    // The painter draws through the framebuffer; it goes first.
    m_painter.reset();
    m_framebuffer.reset();
}

void TexturePainter::drawSample(QRectF const& target, std::shared_ptr<media::IVideoSample> const& sample,
                                QRect* outRect)
{
    QRectF const source = sample ? QRectF(QPointF(0, 0), QSizeF(sample->size())) : QRectF();
    drawSample(target, sample, source, outRect);
}

void TexturePainter::drawSample(QRectF const& target, std::shared_ptr<media::IVideoSample> const& sample,
                                QRectF const& source, QRect* outRect)
{
    if (!sample) {
        drawNoise(target, outRect);
        return;
    }
    // Held for the draw, so that another thread letting go of the frame cannot take the texture away meanwhile.
    std::shared_ptr<media::IVideoSample> const held = sample;
    auto const* textureSample = dynamic_cast<media::TextureSample const*>(held.get());
    Texture* texture = textureSample ? dynamic_cast<Texture*>(textureSample->texture()) : nullptr;
    // A sample without an OpenGL texture returns here with outRect untouched.
    if (!texture)
        return;
    m_painter->drawFrame(m_target, texture, target, source, m_transform, outRect);
}

void TexturePainter::drawNoise(QRectF const& target, QRect* outRect)
{
    m_painter->drawNoise(m_target, target, Painter::painterFilter(m_transform));
    // The reported area is the rounded target cut to the texture: a 100x50 target at (10, 10) in a
    // 64x64 texture gives (10, 10) with size 54x50.
    if (outRect && m_target && m_target->width() != 0 && m_target->height() != 0)
        *outRect = target.toRect().intersected(QRect(0, 0, int(m_target->width()), int(m_target->height())));
}

void TexturePainter::setLayerTransform(video::LayerTransform const& transform)
{
    m_transform = transform;
}

video::LayerTransform TexturePainter::layerTransform() const
{
    return m_transform;
}

void TexturePainter::resetTexture(media::ITexture* texture)
{
    m_target = dynamic_cast<Texture*>(texture);
}

} // namespace core::gl
