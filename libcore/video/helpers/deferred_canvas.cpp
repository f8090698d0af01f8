#include "libcore/video/helpers/deferred_canvas.h"

#include "libcore/media/image_sample.h"
#include "libcore/video/helpers/band_pool.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <memory>
#include <utility>

namespace core::video::helpers {

DeferredCanvas::DeferredCanvas(media::ImageSample* canvas, QColor const& clearColour, BandPool* pool, bool mayShare)
    : m_sample(canvas), m_canvas(canvas ? &canvas->image() : nullptr), m_clearColour(clearColour), m_pool(pool),
      m_mayShare(mayShare)
{
    // Painted on, a canvas showing a picture's pixels would first copy them.
    if (m_sample)
        m_sample->stopShowing();
}

DeferredCanvas::~DeferredCanvas()
{
    flush();
}

bool DeferredCanvas::isSettled() const
{
    return (m_clear == Clear::Skipped || m_clear == Clear::Made) && m_draws.empty();
}

bool DeferredCanvas::canDefer(QPainter const& painter) const
{
    return m_canvas && painter.isActive() && painter.device() == m_canvas && !painter.hasClipping() &&
           painter.combinedTransform().isIdentity() && isBandedSize(*m_canvas);
}

void DeferredCanvas::settleClearBefore(QPainter const& painter, QRectF const& area, bool opaque)
{
    if (m_clear != Clear::Undecided)
        return;
    m_clear = opaque && coversDevice(painter, area) ? Clear::Skipped : Clear::Due;
}

void DeferredCanvas::defer(QPainter const& painter, QRectF const& area, bool opaque,
                           std::function<void(QPainter*)> draw, std::shared_ptr<media::ImageSample const> whole)
{
    settleClearBefore(painter, area, opaque);
    m_draws.push_back(Draw{int(painter.renderHints()), int(painter.compositionMode()), painter.opacity(),
                           std::move(draw), std::move(whole)});
}

void DeferredCanvas::beforeDraw(QPainter const& painter, QRectF const& area, bool opaque)
{
    if (m_clear == Clear::Undecided && m_draws.empty()) {
        settleClearBefore(painter, area, opaque);
        if (m_clear == Clear::Skipped)
            return;
    }
    flush();
}

void DeferredCanvas::flush()
{
    // Undecided, the clear was never found needless.
    bool const clear = m_clear == Clear::Due || m_clear == Clear::Undecided;
    if (clear)
        m_clear = Clear::Made;
    std::vector<Draw> const draws = std::move(m_draws);
    m_draws.clear();
    if ((!clear && draws.empty()) || !m_canvas || m_canvas->isNull())
        return;
    // The one draw lays a fixed picture on every pixel (the clear it made needless): the canvas shows the very
    // bytes the draw would copy. Not under a painter still open on the canvas, which would go on painting into
    // the pixels put aside.
    if (m_mayShare && !clear && !m_canvas->paintingActive() && draws.size() == 1 && draws.front().whole &&
        draws.front().opacity >= 1.0 && draws.front().compositionMode == int(QPainter::CompositionMode_SourceOver)) {
        m_sample->showPixelsOf(draws.front().whole);
        m_shared = m_sample->isShowingAnother();
        if (m_shared)
            return;
    }
    int const rows = m_canvas->height();
    int const count = paintsInBands(*m_canvas, m_pool) ? std::max(1, bandCountFor(rows, *m_pool)) : 1;
    // bits() detaches once here, so that the views below paint into this canvas's own pixels (a painter of the
    // caller's may still be open on the canvas itself).
    uchar* const bits = m_canvas->bits();
    qsizetype const stride = m_canvas->bytesPerLine();
    int const width = m_canvas->width();
    QImage::Format const format = m_canvas->format();
    struct Band
    {
        QImage image;
        QPainter painter;
    };
    // One painter per thread, over all the canvas's pixels, begun by its thread at its first band.
    std::vector<std::unique_ptr<Band>> bands;
    for (int i = 0; i < (count > 1 ? m_pool->threads() : 1); ++i) {
        auto band = std::make_unique<Band>();
        band->image = QImage(bits, width, rows, int(stride), format);
        bands.push_back(std::move(band));
    }
    auto const paintBand = [&](int i, int thread) {
        int const from = int(qint64(rows) * i / count);
        int const to = int(qint64(rows) * (i + 1) / count);
        if (to <= from)
            return;
        if (clear) {
            // A view of the rows in the canvas's own format fills them with the very pixel fill() makes.
            QImage rowsView(bits + from * stride, width, to - from, int(stride), format);
            rowsView.fill(m_clearColour);
        }
        if (draws.empty())
            return;
        Band& band = *bands[std::size_t(thread)];
        if (!band.painter.isActive())
            band.painter.begin(&band.image);
        QPainter* const painter = &band.painter;
        for (Draw const& draw : draws) {
            painter->save();
            painter->setRenderHints(QPainter::RenderHints(draw.hints), true);
            painter->setCompositionMode(QPainter::CompositionMode(draw.compositionMode));
            painter->setOpacity(draw.opacity);
            if (count > 1)
                painter->setClipRect(QRect(0, from, width, to - from));
            draw.paint(painter);
            painter->restore();
        }
    };
    if (count > 1)
        m_pool->run(count, paintBand);
    else
        paintBand(0, 0);
}

bool paintsPlainly(QPainter const& painter)
{
    return painter.isActive() && painter.opacity() >= 1.0 &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver && !painter.hasClipping() &&
           painter.combinedTransform().isIdentity();
}

bool coversDevice(QPainter const& painter, QRectF const& area)
{
    QPaintDevice const* const device = painter.device();
    if (!device || !paintsPlainly(painter))
        return false;
    // Without antialiasing the raster engine paints the pixels whose centres lie in the area, so an area that
    // reaches each edge of the device leaves none out.
    return area.left() <= 0 && area.top() <= 0 && area.right() >= device->width() && area.bottom() >= device->height();
}

} // namespace core::video::helpers
