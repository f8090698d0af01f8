#include "libcore/video/helpers/painter.h"

#include "libcore/media/image_sample.h"
#include "libcore/video/helpers/pure_noise.h"

#include <QColor>
#include <QPaintDevice>

#include <stdexcept>

namespace core::video::helpers {

namespace {

QPaintDevice* checkedDevice(QPaintDevice* device)
{
    if (!device)
        throw std::invalid_argument("Painter: no paint device");
    return device;
}

} // namespace

Painter::Painter(QPaintDevice* device) : m_painter(checkedDevice(device))
{
    if (m_painter.isActive())
        m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

Painter::~Painter()
{
    if (m_painter.isActive())
        m_painter.end();
}

bool Painter::isActive() const
{
    return m_painter.isActive();
}

void Painter::save()
{
    if (m_painter.isActive())
        m_painter.save();
}

void Painter::restore()
{
    if (m_painter.isActive())
        m_painter.restore();
}

void Painter::setOpacity(float opacity)
{
    if (m_painter.isActive())
        m_painter.setOpacity(qreal(opacity));
}

void Painter::drawSample(QRectF const& target, std::shared_ptr<media::IVideoSample> const& sample, QRect* outRect)
{
    drawImageSample(target, sample, nullptr, outRect);
}

void Painter::drawSample(QRectF const& target, std::shared_ptr<media::IVideoSample> const& sample, QRectF const& source,
                         QRect* outRect)
{
    drawImageSample(target, sample, &source, outRect);
}

void Painter::drawImageSample(QRectF const& target, std::shared_ptr<media::IVideoSample> const& sample,
                              QRectF const* source, QRect* outRect)
{
    if (!sample || !m_painter.isActive())
        return;
    // Textures and raw frames need a back-end of their own to be seen.
    auto const* imageSample = dynamic_cast<media::ImageSample const*>(sample.get());
    if (!imageSample)
        return;
    QImage const& image = imageSample->image();
    QRectF const whole(0, 0, image.width(), image.height());
    drawImageWithTransform(image, &m_painter, target, source ? *source : whole, &m_layerTransform, outRect);
}

void Painter::drawNoise(QRectF const& target, QRect* outRect)
{
    if (!m_painter.isActive())
        return;
    pure_noise(&m_painter, target);
    storePainted(target, outRect);
}

void Painter::fillRect(QRectF const& target, QColor const& color, QRect* outRect)
{
    if (!m_painter.isActive())
        return;
    m_painter.fillRect(target, color);
    storePainted(target, outRect);
}

void Painter::storePainted(QRectF const& target, QRect* outRect) const
{
    if (!outRect)
        return;
    QRect const rounded(QPoint(qRound(target.x()), qRound(target.y())),
                        QPoint(qRound(target.x() + target.width()) - 1, qRound(target.y() + target.height()) - 1));
    *outRect = rounded.intersected(m_painter.viewport());
}

void Painter::setLayerTransform(LayerTransform const& transform)
{
    m_layerTransform = transform;
}

LayerTransform Painter::layerTransform() const
{
    return m_layerTransform;
}

void Painter::resetTexture(media::ITexture*)
{
    // Everything goes to the paint device; only GPU painters switch targets.
}

} // namespace core::video::helpers
