/*
 * Paints a two-colour checkerboard by building one tile of two by two cells and letting a texture
 * brush repeat it. createTransparencyImage() runs the same drawing over a fresh image.
 */
#include "ui/common/transparency_drawer.h"

#include "ui/common/types/dpi.h"

#include <QBrush>
#include <QImage>
#include <QPainter>

namespace ui::common {

TransparencyDrawer::TransparencyDrawer()
    : m_cellSize(3_dpx, 3_dpy), m_firstColor(Qt::white), m_secondColor(QStringLiteral("#DEDEE0"))
{}

void TransparencyDrawer::draw(QPainter* painter, QRectF const& rect) const
{
    if (!painter)
        return;
    int const w = m_cellSize.width();
    int const h = m_cellSize.height();
    QBrush brush;
    if (w > 0 && h > 0) {
        // The default cell of 3 points is 4 pixels at 96 DPI (3 * 96 / 72), which makes a tile of
        // 8 by 8.
        QImage pattern(2 * w, 2 * h, QImage::Format_ARGB32_Premultiplied);
        pattern.fill(m_firstColor);
        {
            // The inner block ends this painter before the brush takes the image.
            QPainter cells(&pattern);
            cells.fillRect(QRect(w, 0, w, h), m_secondColor);
            cells.fillRect(QRect(0, h, w, h), m_secondColor);
        }
        brush.setTextureImage(pattern);
    } else {
        // An empty cell makes no pattern: the first colour alone.
        brush = QBrush(m_firstColor);
    }
    painter->setBrush(brush);
    painter->setPen(Qt::NoPen);
    painter->drawRect(rect);
}

void TransparencyDrawer::setRectSize(QSize const& size)
{
    m_cellSize = size;
}

QImage createTransparencyImage(QSize const& imageSize, QSize const& cellSize)
{
    QImage image(imageSize, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    TransparencyDrawer drawer;
    // A default-constructed QSize is -1 by -1 and so keeps the default cell.
    if (cellSize.width() >= 0 && cellSize.height() >= 0)
        drawer.setRectSize(cellSize);
    QPainter painter(&image);
    // The new image's pixels are uninitialised, so they are overwritten, not blended with.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    drawer.draw(&painter, QRectF(QPointF(0, 0), QSizeF(imageSize)));
    return image;
}

} // namespace ui::common
