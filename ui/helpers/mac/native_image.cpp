/*
 * Draws the icon at an oversampled size and smooths it down to the wanted one. With a scale of 2,
 * a pixel ratio of 2 and a size of 16x16, it draws 32x32 points on 64x64 pixels and reduces them
 * to 32x32.
 */
#include "ui/helpers/mac/native_image.h"

#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/svg_icon/svg_raster_options.h"
#include "ui/helpers/dpi.h"

#include <QPainter>
#include <QSize>

namespace ui::helpers::mac {

QImage renderSVGToNSImage(ui::common::SvgIcon* icon, QSize size)
{
    return renderSVGToNSImage(icon, size, ui::common::SVGRasterOptions());
}

QImage renderSVGToNSImage(ui::common::SvgIcon* icon, QSize size, ui::common::SVGRasterOptions const& options)
{
    if (!icon || size.isEmpty())
        return QImage();
    double const dpr = devicePixelRatio();
    int const drawWidth = static_cast<int>(options.scaleX * size.width());
    int const drawHeight = static_cast<int>(options.scaleY * size.height());
    QSize const pixels(qRound(drawWidth * dpr), qRound(drawHeight * dpr));
    // A zero or negative scale ends up here.
    if (pixels.isEmpty())
        return QImage();
    QImage image(pixels, QImage::Format_ARGB32);
    // Set before painting, so that the painter's coordinates are points.
    image.setDevicePixelRatio(dpr);
    // A new QImage has undefined contents.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        icon->draw(&painter, QRect(0, 0, drawWidth, drawHeight));
    }
    QSize const target(qRound(size.width() * dpr), qRound(size.height() * dpr));
    if (image.size() != target) {
        // The two scales may differ, so the aspect ratio is ignored to get back to the exact size.
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image.setDevicePixelRatio(dpr);
    }
    return image;
}

} // namespace ui::helpers::mac
