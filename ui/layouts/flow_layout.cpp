/*
 * Places items from left to right at their size hints and starts a new line when the next one does
 * not fit. Both setGeometry and heightForWidth go through calculateGeometries, so the height
 * promised for a width matches the placement made at that width. Changes to the spacing or the
 * item list request a new layout.
 */
#include "ui/layouts/flow_layout.h"

#include <QRect>

#include <algorithm>

namespace ui::controls::layouts {

FlowLayout::FlowLayout() = default;

FlowLayout::~FlowLayout()
{
    // The layout owns its items; deleting a widget's item leaves the widget itself alone.
    qDeleteAll(m_items);
}

void FlowLayout::setVerticalSpacing(int spacing)
{
    m_verticalSpacing = spacing;
    update();
}

void FlowLayout::setHorizontalSpacing(int spacing)
{
    m_horizontalSpacing = spacing;
    update();
}

void FlowLayout::addItem(QLayoutItem* item)
{
    if (!item)
        return;
    m_items.append(item);
    update();
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return Qt::Horizontal | Qt::Vertical;
}

QSize FlowLayout::minimumSize() const
{
    // Large enough for the biggest single item, since at worst each item has a line of its own.
    int width = -1;
    int height = -1;
    for (QLayoutItem const* item : m_items) {
        QSize const size = item->minimumSize();
        width = std::max(width, size.width());
        height = std::max(height, size.height());
    }
    QMargins const margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(QRect const& rect)
{
    QLayout::setGeometry(rect);
    QMargins const margins = contentsMargins();
    QVector<QRect> const geometries = calculateGeometries(rect.width() - margins.left() - margins.right());
    QPoint const offset(rect.left() + margins.left(), rect.top() + margins.top());
    // There is one rectangle per item in the same order, relative to the content area, hence the
    // shared index and the offset.
    for (int i = 0; i < m_items.size(); ++i)
        m_items.at(i)->setGeometry(geometries.at(i).translated(offset));
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    // Ownership passes to the caller, and the destructor no longer deletes this item.
    QLayoutItem* const item = m_items.takeAt(index);
    update();
    return item;
}

int FlowLayout::count() const
{
    return m_items.size();
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    QMargins const margins = contentsMargins();
    int bottom = 0;
    for (QRect const& rect : calculateGeometries(width - margins.left() - margins.right()))
        bottom = std::max(bottom, rect.y() + rect.height());
    return margins.top() + margins.bottom() + bottom;
}

QSize FlowLayout::sizeHint() const
{
    return minimumSize();
}

// With width 100, spacings 10 and 5 and three items of 40 x 20, the first two start at x = 0 and
// 50; at x = 100 nothing is left, so the third goes to (0, 25).
QVector<QRect> FlowLayout::calculateGeometries(int width) const
{
    QVector<QRect> geometries;
    geometries.reserve(m_items.size());
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    for (QLayoutItem const* item : m_items) {
        QSize const size = item->sizeHint();
        // An item wider than the line stays where it is if it is first, which avoids an empty line
        // before it. A width of 0 or less turns wrapping off.
        if (width > 0 && x > 0 && width - x < size.width()) {
            y += lineHeight + m_verticalSpacing;
            x = 0;
            lineHeight = 0;
        }
        geometries.append(QRect(x, y, size.width(), size.height()));
        lineHeight = std::max(lineHeight, size.height());
        x += size.width() + m_horizontalSpacing;
    }
    return geometries;
}

} // namespace ui::controls::layouts
