#include "ui/common/widget_effects/rounded_corners.h"

#include "ui/common/types/dpi.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ui::common::widget_effects {

RoundedCorners::RoundedCorners() : m_xRadius(static_cast<double>(4_dpx)), m_yRadius(static_cast<double>(4_dpy)) {}

void RoundedCorners::setRadii(double xRadius, double yRadius)
{
    if (xRadius == m_xRadius && yRadius == m_yRadius)
        return;
    m_xRadius = xRadius;
    m_yRadius = yRadius;
    update();
}

double RoundedCorners::xRadius() const
{
    return m_xRadius;
}

double RoundedCorners::yRadius() const
{
    return m_yRadius;
}

void RoundedCorners::draw(QPainter* painter)
{
    if (m_xRadius == 0 && m_yRadius == 0) {
        drawSource(painter);
        return;
    }

    QPoint offset;
    QPixmap const pixmap = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (pixmap.isNull())
        return;

    // The pixmap holds device pixels; the path is laid out in the painter's own units, so on a high-density
    // screen it must not be twice the widget's size.
    double const ratio = pixmap.devicePixelRatioF();
    QSizeF const size(std::round(pixmap.width() / ratio), std::round(pixmap.height() / ratio));
    QPainterPath path;
    path.addRoundedRect(QRectF(offset, size), m_xRadius, m_yRadius, Qt::AbsoluteSize);

    painter->save();
    painter->setWorldTransform(QTransform());
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setClipPath(path, Qt::ReplaceClip);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

} // namespace ui::common::widget_effects

#include "moc_rounded_corners.cpp"
