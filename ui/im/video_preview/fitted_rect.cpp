/*
 * Fits content into an area, centred, with its shape kept.
 */
#include "ui/im/video_preview/fitted_rect.h"

#include <cmath>

namespace ui::im {

QRectF fittedRect(QSizeF const& content, QSizeF const& area)
{
    if (content.isEmpty() || area.isEmpty())
        return {};
    QSizeF const fitted = content.scaled(area, Qt::KeepAspectRatio);
    double const left = (area.width() - fitted.width()) / 2;
    double const top = (area.height() - fitted.height()) / 2;
    // Edges are rounded, not the width: 640x480 in 101x50 spans 17.17 to 83.83, so 17 to 84.
    QPointF const topLeft(std::round(left), std::round(top));
    QPointF const bottomRight(std::round(left + fitted.width()), std::round(top + fitted.height()));
    return QRectF(topLeft, bottomRight);
}

} // namespace ui::im
