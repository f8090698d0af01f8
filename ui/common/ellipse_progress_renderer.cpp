#include "ui/common/ellipse_progress_renderer.h"

#include "ui/common/types/dpi.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRect>

#include <algorithm>

namespace ui::common {

struct EllipseProgressRenderer::Impl
{
    int ringWidthAcross = 4_dpx;
    int ringWidthDown = 4_dpy;
    QColor shade = QColor(0, 0, 0, 102);
    QColor mark = QColor(255, 255, 255, 153);
};

EllipseProgressRenderer::EllipseProgressRenderer() : d(std::make_unique<Impl>()) {}

EllipseProgressRenderer::~EllipseProgressRenderer() = default;

void EllipseProgressRenderer::renderProgress(QPainter& painter, QRect const& area, QRect const& ellipse,
                                             double progress) const
{
    QPainterPath ring;
    ring.addEllipse(QRectF(ellipse));
    ring.addEllipse(
        QRectF(ellipse.adjusted(d->ringWidthAcross, d->ringWidthDown, -d->ringWidthAcross, -d->ringWidthDown)));

    // Up to a quarter the pie opens counter-clockwise from three o'clock; beyond it the first quarter is joined by a
    // sector clockwise from three o'clock, so that the whole starts at twelve and runs clockwise.
    int const degrees = static_cast<int>(progress * 360);
    QPointF const centre((ellipse.left() + ellipse.right()) / 2, (ellipse.top() + ellipse.bottom()) / 2);
    QPainterPath pie;
    pie.moveTo(centre);
    pie.arcTo(QRectF(ellipse), 0, std::min(degrees, 90));
    pie.moveTo(centre);
    if (degrees > 90)
        pie.arcTo(QRectF(ellipse), 0, 90 - degrees);
    pie = pie.subtracted(ring);

    QPainterPath shade;
    shade.addRect(QRectF(area));
    shade = shade.subtracted(ring).subtracted(pie);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(pie, d->mark);
    painter.fillPath(ring, d->mark);
    painter.fillPath(shade, d->shade);
    painter.restore();
}

} // namespace ui::common
