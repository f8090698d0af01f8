#include "libcore/video/helpers/pending_clear.h"

#include <QPaintDevice>
#include <QPainter>
#include <QRectF>

#include <utility>

namespace core::video::helpers {

PendingClear::PendingClear(std::function<void()> clear) : m_clear(std::move(clear)) {}

PendingClear::~PendingClear()
{
    flush();
}

void PendingClear::flush()
{
    if (!m_pending)
        return;
    m_pending = false;
    if (m_clear)
        m_clear();
}

void PendingClear::beforeDraw(QPainter const& painter, QRectF const& area, bool opaque)
{
    if (!m_pending)
        return;
    if (opaque && coversDevice(painter, area)) {
        m_pending = false;
        return;
    }
    flush();
}

bool coversDevice(QPainter const& painter, QRectF const& area)
{
    QPaintDevice const* const device = painter.device();
    if (!painter.isActive() || !device)
        return false;
    if (painter.opacity() < 1.0 || painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        painter.hasClipping() || !painter.combinedTransform().isIdentity())
        return false;
    // Without antialiasing the raster engine paints the pixels whose centres lie in the area, so an area that
    // reaches each edge of the device leaves none out.
    return area.left() <= 0 && area.top() <= 0 && area.right() >= device->width() && area.bottom() >= device->height();
}

} // namespace core::video::helpers
