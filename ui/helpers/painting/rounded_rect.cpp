#include "ui/helpers/painting/rounded_rect.h"

#include <QPainterPath>
#include <QRectF>

namespace ui::helpers {

namespace {

void fitPair(double& a, double& b, double length)
{
    double const sum = a + b;
    if (sum > length) {
        double const scale = length / sum;
        a *= scale;
        b *= scale;
    }
}

} // namespace

QPainterPath roundedRect(QRectF const& rect, double topLeft, double topRight, double bottomRight, double bottomLeft)
{
    double const x = rect.x();
    double const y = rect.y();
    double const w = rect.width();
    double const h = rect.height();

    // Each edge is fitted with the radii the edges before it left.
    fitPair(topLeft, topRight, w);
    fitPair(bottomRight, bottomLeft, w);
    fitPair(topLeft, bottomLeft, h);
    fitPair(topRight, bottomRight, h);

    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(x + topLeft, y);
    path.arcTo(QRectF(x, y, 2 * topLeft, 2 * topLeft), 90, 90);
    path.lineTo(x, y + h - bottomLeft);
    path.arcTo(QRectF(x, y + h - 2 * bottomLeft, 2 * bottomLeft, 2 * bottomLeft), 180, 90);
    path.lineTo(x + w - bottomRight, y + h);
    path.arcTo(QRectF(x + w - 2 * bottomRight, y + h - 2 * bottomRight, 2 * bottomRight, 2 * bottomRight), -90, 90);
    path.lineTo(x + w, y + topRight);
    path.arcTo(QRectF(x + w - 2 * topRight, y, 2 * topRight, 2 * topRight), 0, 90);
    path.closeSubpath();
    return path;
}

} // namespace ui::helpers
