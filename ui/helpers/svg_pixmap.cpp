/*
 * Draws an SVG icon into a new pixmap; the shorter overloads end in the first one, passing
 * QSize(-1, -1) to ask for the recommended size.
 */
#include "ui/helpers/svg_pixmap.h"

#include "ui/common/svg_icon/svg_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QString>

namespace ui::helpers {

QPixmap svgIconToPixmap(ui::common::SvgIcon& icon, QSize const& size)
{
    // One side under 1 discards both: 24 by 0 gives the recommended size.
    QSize const pixmapSize = size.width() < 1 || size.height() < 1 ? icon.recomendedSize() : size;
    QPixmap pixmap(pixmapSize);
    pixmap.fill(Qt::transparent);
    // A pixmap without area is null, and a painter cannot begin on it.
    if (pixmap.isNull())
        return pixmap;
    QPainter painter(&pixmap);
    icon.draw(&painter, pixmap.rect());
    return pixmap;
}

QPixmap svgIconToPixmap(ui::common::SvgIcon& icon)
{
    return svgIconToPixmap(icon, QSize(-1, -1));
}

QPixmap svgIconToPixmap(QString const& path, QSize const& size)
{
    ui::common::SvgIcon icon(path);
    return svgIconToPixmap(icon, size);
}

QPixmap svgIconToPixmap(QString const& path)
{
    return svgIconToPixmap(path, QSize(-1, -1));
}

} // namespace ui::helpers
