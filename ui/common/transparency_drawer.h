#pragma once

#include <QColor>
#include <QSize>

class QImage;
class QPainter;
class QRectF;

namespace ui::common {

// The checkerboard behind transparent content.
class TransparencyDrawer
{
public:
    TransparencyDrawer();

    // Fills the rectangle and leaves the painter with the checkerboard brush and no pen. The pattern is anchored
    // at the painter's brush origin, so neighbouring areas drawn with one painter line up.
    void draw(QPainter* painter, QRectF const& rect) const;
    void setRectSize(QSize const& size);

private:
    QSize m_cellSize;
    QColor m_firstColor;
    QColor m_secondColor;
};

// An ARGB32 image filled with the checkerboard; the cell size replaces the default one only when both its width
// and its height are zero or more.
QImage createTransparencyImage(QSize const& imageSize, QSize const& cellSize);

} // namespace ui::common
