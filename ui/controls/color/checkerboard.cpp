/*
 * Paints a single tile into an image and returns a brush that repeats it.
 */
#include "ui/controls/color/checkerboard.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace ui::controls::color {

QBrush checkerboardBrush(int cell)
{
    // A side of zero or less becomes 1, since an image without pixels gives no pattern.
    cell = std::max(cell, 1);
    QImage image(2 * cell, 2 * cell, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(QStringLiteral("#FFFFFF")));
    {
        QPainter painter(&image);
        QColor const grey(QStringLiteral("#EDEDED"));
        painter.fillRect(0, 0, cell, cell, grey);
        painter.fillRect(cell, cell, cell, cell, grey);
    }
    return QBrush(image);
}

} // namespace ui::controls::color
