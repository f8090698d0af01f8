#pragma once

#include "libcore/video/layout/i_layout_item.h"

#include <QPointF>
#include <QRectF>
#include <QSharedPointer>
#include <QVector>

#include <list>
#include <set>
#include <vector>

namespace core::video::layout {

// The lines of a rectangle that may snap. Center stands for both centre lines.
enum class Side : int
{
    Left = 0,
    Top = 1,
    Right = 2,
    Bottom = 3,
    Center = 4,
};

using Sides = std::set<Side>;

// Snaps the edges and centre lines of a dragged rectangle to those of the box frame and of the other items of a
// layout, and collects the dashed guide lines that show what it snapped to. Everything is in normalised box
// coordinates. Pure geometry: it reads the items' geometries and changes nothing.
class BorderSnapper
{
public:
    BorderSnapper();

    // The moving item never serves as a target; without one nothing snaps.
    void setItems(std::list<QSharedPointer<ILayoutItem>> items, QSharedPointer<ILayoutItem> movingItem);

    // The offset (dx, dy) to add to the rectangle's position or edge so that the requested sides sit on the
    // nearest targets in reach. horizontalLimit applies to vertical lines (a fraction of the width),
    // verticalLimit to horizontal ones (a fraction of the height); a line exactly at the limit does not snap.
    // Appends the guide lines of every pair of lines in reach.
    QPointF snapPosition(QRectF rect, float horizontalLimit, float verticalLimit, Sides const& sides);

    // Polylines, each sorted along its line; they pile up over the calls until clearSnapLines.
    std::vector<QVector<QPointF>> snapLines() const;
    void clearSnapLines();

private:
    std::list<QSharedPointer<ILayoutItem>> m_items;
    QSharedPointer<ILayoutItem> m_movingItem;
    std::vector<QVector<QPointF>> m_lines;
};

} // namespace core::video::layout
