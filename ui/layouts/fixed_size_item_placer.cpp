/*
 * Converts between item indexes and cell rectangles by plain arithmetic, holding no items itself.
 * With vertical orientation lines are rows, otherwise columns. A negative item size means none is
 * set, and each method then returns its invalid value.
 */
#include "ui/layouts/fixed_size_item_placer.h"

#include <QPoint>
#include <QRect>

#include <algorithm>

namespace ui::layouts {

QSize FixedSizeItemPlacer::sizeHint(int count) const
{
    if (m_itemSize.width() < 0 || m_itemSize.height() < 0)
        return QSize(-1, -1);
    // Rounds up: 7 items at 3 per line give (7 + 2) / 3 = 3 lines. The divisor is at least 1
    // because the setter ensures it.
    int const lines = (count + m_itemsPerLine - 1) / m_itemsPerLine;
    int const inLine = std::min(m_itemsPerLine, count);
    bool const vertical = m_orientation == Qt::Vertical;
    int const columns = vertical ? inLine : lines;
    int const rows = vertical ? lines : inLine;
    return QSize(m_contentMargins.left() + m_contentMargins.right() + m_itemSize.width() * columns +
                     (columns - 1) * m_horizontalSpacing,
                 m_contentMargins.top() + m_contentMargins.bottom() + m_itemSize.height() * rows +
                     (rows - 1) * m_verticalSpacing);
}

QRect FixedSizeItemPlacer::itemGeometry(int index) const
{
    if (m_itemSize.width() < 0 || m_itemSize.height() < 0 || m_itemsPerLine <= 0)
        return QRect();
    int const line = index / m_itemsPerLine;
    int const place = index % m_itemsPerLine;
    int const columnStep = m_itemSize.width() + m_horizontalSpacing;
    int const rowStep = m_itemSize.height() + m_verticalSpacing;
    bool const vertical = m_orientation == Qt::Vertical;
    int const x = m_contentMargins.left() + (vertical ? place : line) * columnStep;
    int const y = m_contentMargins.top() + (vertical ? line : place) * rowStep;
    return QRect(x, y, m_itemSize.width(), m_itemSize.height());
}

int FixedSizeItemPlacer::closestIndex(QPoint const& point, int count) const
{
    if (m_itemSize.width() < 0 || m_itemSize.height() < 0 || m_itemsPerLine <= 0)
        return -1;
    int const columnStep = m_itemSize.width() + m_horizontalSpacing;
    int const rowStep = m_itemSize.height() + m_verticalSpacing;
    // Cells without extent cannot be told apart.
    if (columnStep <= 0 || rowStep <= 0)
        return -1;
    // Points left of or above the content count as lying on its edge.
    int const dx = std::max(0, point.x() - m_contentMargins.left());
    int const dy = std::max(0, point.y() - m_contentMargins.top());
    bool const vertical = m_orientation == Qt::Vertical;
    // A step covers a cell and the gap after it, so a point in a gap belongs to the cell before:
    // with width 10 and spacing 2, x = 11 gives 0 and x = 12 gives 1.
    int const line = vertical ? dy / rowStep : dx / columnStep;
    int const place = vertical ? dx / columnStep : dy / rowStep;
    int const n = m_itemsPerLine;
    if (count < 0)
        return n * line + std::min(n - 1, place);
    // With fewer items than a line holds, the place stops at the last item: 2 items at 3 per line
    // allow at most place 1. A count of 0 gives -1.
    return n * std::min(line, count / n) + std::min(std::min(count, n) - 1, place);
}

} // namespace ui::layouts
