#pragma once

#include <QRect>
#include <QSize>

#include <cmath>

namespace ui::helpers::mac {

// A size centred in bounds and widened to whole pixels on every side, as the native views lay out their icons:
// a centre that falls on half a pixel takes the pixel on both sides rather than being moved.
inline QRect centredIntegralFrame(QRect const& bounds, QSize const& size)
{
    double const x = bounds.x() + (bounds.width() - size.width()) / 2.0;
    double const y = bounds.y() + (bounds.height() - size.height()) / 2.0;
    QRectF const exact(x, y, size.width(), size.height());
    int const left = static_cast<int>(std::floor(exact.left()));
    int const top = static_cast<int>(std::floor(exact.top()));
    int const right = static_cast<int>(std::ceil(exact.right()));
    int const bottom = static_cast<int>(std::ceil(exact.bottom()));
    return QRect(left, top, right - left, bottom - top);
}

} // namespace ui::helpers::mac
