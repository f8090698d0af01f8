#include "libcore/video/helpers/painter.h"

#include "libcore/media/image_sample.h"
#include "libcore/video/helpers/band_pool.h"
#include "libcore/video/helpers/deferred_canvas.h"
#include "libcore/video/helpers/pure_noise.h"

#include <QColor>
#include <QImage>
#include <QPaintDevice>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

namespace core::video::helpers {

namespace {

QPaintDevice* checkedDevice(QPaintDevice* device)
{
    if (!device)
        throw std::invalid_argument("Painter: no paint device");
    return device;
}

} // namespace

struct Painter::Impl
{
    BandPool* pool = nullptr;
    std::unique_ptr<BandedFrame> bands;
    DeferredCanvas* deferred = nullptr;

    // Whether the draw goes to the deferred canvas; when it is made at once, what the canvas put off is made first.
    bool defers(QPainter const& painter) { return deferred && deferred->canDefer(painter); }
    void beforeDraw(QPainter const& painter, QRectF const& area, bool opaque)
    {
        if (deferred)
            deferred->beforeDraw(painter, area, opaque);
    }
};

Painter::Painter(QPaintDevice* device) : Painter(device, &BandPool::shared()) {}

Painter::Painter(QPaintDevice* device, BandPool* pool) : m_painter(checkedDevice(device)), d(std::make_unique<Impl>())
{
    if (m_painter.isActive())
        m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The band painters are made at the first draw: small frames and inactive painters never need them.
    d->pool = pool;
}

BandedFrame& Painter::bands()
{
    if (!d->bands)
        d->bands = std::make_unique<BandedFrame>(&m_painter, d->pool);
    return *d->bands;
}

Painter::~Painter()
{
    d->bands.reset();
    if (m_painter.isActive())
        m_painter.end();
}

bool Painter::isActive() const
{
    return m_painter.isActive();
}

void Painter::setDeferredCanvas(DeferredCanvas* canvas)
{
    d->deferred = canvas;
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
    QRectF const part = source ? *source : QRectF(0, 0, image.width(), image.height());
    QRectF const area = image.isNull() ? QRectF() : paintedArea(target, part, &m_layerTransform);
    // A picture without an alpha channel is opaque everywhere.
    bool const opaque = !image.hasAlphaChannel();
    if (d->defers(m_painter)) {
        storePaintedPixels(image, target, part, &m_layerTransform, outRect);
        // A picture laid on the whole canvas pixel for pixel, which the canvas may show in place of a copy of it or
        // lay on together with its clear.
        std::shared_ptr<media::ImageSample const> whole;
        if (drawsOneToOne(image.size(), target, part, &m_layerTransform,
                          QSize(m_painter.device()->width(), m_painter.device()->height())))
            whole = std::static_pointer_cast<media::ImageSample const>(sample);
        // The sample is held until the draw is made: its pixels may be a view of a buffer it keeps alive.
        d->deferred->defer(
            m_painter, area, opaque,
            [image, sample, target, part, transform = m_layerTransform](QPainter* painter) {
                (void)sample;
                drawImageWithTransform(image, painter, target, part, &transform, nullptr);
            },
            std::move(whole));
        return;
    }
    d->beforeDraw(m_painter, area, opaque);
    bool const banded = bands().paint(target, [&](QPainter* painter, bool first) {
        drawImageWithTransform(image, painter, target, part, &m_layerTransform, first ? outRect : nullptr);
    });
    if (!banded)
        drawImageWithTransform(image, &m_painter, target, part, &m_layerTransform, outRect);
}

void Painter::drawNoise(QRectF const& target, QRect* outRect)
{
    if (!m_painter.isActive())
        return;
    if (d->deferred)
        d->deferred->flush();
    // One picture per step of the noise, on the calling thread.
    pure_noise(&m_painter, target);
    storePainted(target, outRect);
}

void Painter::fillRect(QRectF const& target, QColor const& color, QRect* outRect)
{
    if (!m_painter.isActive())
        return;
    bool const opaque = color.alpha() == 255;
    if (d->defers(m_painter)) {
        d->deferred->defer(m_painter, target, opaque,
                           [target, color](QPainter* painter) { painter->fillRect(target, color); });
        storePainted(target, outRect);
        return;
    }
    d->beforeDraw(m_painter, target, opaque);
    bool const banded = bands().paint(target, [&](QPainter* painter, bool) { painter->fillRect(target, color); });
    if (!banded)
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
