#pragma once

#include <QMargins>
#include <QSize>
#include <Qt>

class QPoint;
class QRect;

namespace ui::layouts {

// The cell arithmetic of a fixed-size grid, for widgets that place their children themselves.
class FixedSizeItemPlacer
{
public:
    void setOrientation(Qt::Orientation orientation) { m_orientation = orientation; }
    Qt::Orientation orientation() const { return m_orientation; }
    void setItemSize(QSize const& size) { m_itemSize = size; }
    QSize itemSize() const { return m_itemSize; }
    // 0 or fewer is taken as 1.
    void setItemsPerLine(int count) { m_itemsPerLine = count > 0 ? count : 1; }
    int itemsPerLine() const { return m_itemsPerLine; }
    void setVerticalSpacing(int spacing) { m_verticalSpacing = spacing; }
    int verticalSpacing() const { return m_verticalSpacing; }
    void setHorizontalSpacing(int spacing) { m_horizontalSpacing = spacing; }
    int horizontalSpacing() const { return m_horizontalSpacing; }
    void setContentMargins(QMargins const& margins) { m_contentMargins = margins; }
    QMargins contentMargins() const { return m_contentMargins; }

    // The size that holds count items with the margins; (-1, -1) without an item size.
    QSize sizeHint(int count) const;
    QRect itemGeometry(int index) const;
    // The index of the cell nearest to the point. A negative count does not limit the lines; otherwise the line
    // is limited to the last full line past the items (count / items per line).
    int closestIndex(QPoint const& point, int count) const;

private:
    Qt::Orientation m_orientation = Qt::Vertical;
    QSize m_itemSize{-1, -1};
    int m_itemsPerLine = 1;
    int m_verticalSpacing = 0;
    int m_horizontalSpacing = 0;
    QMargins m_contentMargins;
};

} // namespace ui::layouts
