/*
 * Places items of differing sizes in rows or columns, without stretching them to the space given.
 * The size queries share one calculation that is handed a per-item size function, while
 * setGeometry() walks the items and sets their rectangles; both start from the same filtered list,
 * so a hidden widget counts for neither. Changes to items or settings only post a layout request,
 * and the placing follows from the event loop. The items belong to the layout until they are taken
 * out.
 */
#include "ui/layouts/preview_layout.h"

#include "ui/common/types/dpi.h"

#include <QList>
#include <QRect>
#include <QVector>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace ui::controls::layouts {

namespace {

// A hidden widget gives up its place; an item without a widget (a spacer, a nested layout) always takes one.
bool takesPlace(QLayoutItem* item)
{
    // The widget's own hidden state, as in isHidden(): one that is invisible merely because its
    // parent is hidden keeps its place.
    QWidget const* const widget = item->widget();
    return !widget || !widget->testAttribute(Qt::WA_WState_Hidden);
}

QSize nonNegative(QSize size)
{
    return QSize(std::max(0, size.width()), std::max(0, size.height()));
}

// The size an item is placed at: its hint, bounded by its own minimum and maximum.
QSize placedSize(QLayoutItem* item)
{
    QSize const hint = item->sizeHint();
    QSize const minimum = item->minimumSize();
    QSize const maximum = item->maximumSize();
    // Where the limits conflict the maximum wins: hint 50, minimum 80 and maximum 60 give 60.
    return nonNegative(QSize(std::min(maximum.width(), std::max(hint.width(), minimum.width())),
                             std::min(maximum.height(), std::max(hint.height(), minimum.height()))));
}

// Items' maximum sizes are usually the largest widget size; their sums are kept within it rather than overflowing.
int boundedLength(qint64 length)
{
    return int(std::min<qint64>(length, QWIDGETSIZE_MAX));
}

} // namespace

struct PreviewLayout::Impl
{
    QList<QLayoutItem*> visibleItems() const
    {
        QList<QLayoutItem*> visible;
        for (QLayoutItem* const item : items) {
            if (takesPlace(item))
                visible.append(item);
        }
        return visible;
    }

    bool vertical() const { return orientation == Qt::Vertical; }

    // The number of lines (the other side of the grid) for c visible items.
    int lines(int c) const { return (c + itemsPerLine - 1) / itemsPerLine; }

    QSize size(QMargins const& margins, std::function<QSize(QLayoutItem*)> const& itemSize) const
    {
        QList<QLayoutItem*> const visible = visibleItems();
        int const c = visible.size();
        // Rounded up: five items at two per line make three lines, so 2 per row in 3 rows with
        // Qt::Vertical, and 3 per row in 2 rows with Qt::Horizontal.
        int const l = lines(c);
        int const perRow = vertical() ? itemsPerLine : l;
        int const rows = vertical() ? l : itemsPerLine;
        // Summed in 64 bits, as 129 widths of QWIDGETSIZE_MAX already overflow an int.
        qint64 widest = 0;
        qint64 height = 0;
        for (int first = 0; perRow > 0 && first < c; first += perRow) {
            qint64 width = 0;
            int tallest = 0;
            for (int i = first; i < std::min(c, first + perRow); ++i) {
                // An item may report -1 for a size it does not have, which would otherwise shrink
                // the sum.
                QSize const s = nonNegative(itemSize(visible.at(i)));
                width += s.width();
                tallest = std::max(tallest, s.height());
            }
            widest = std::max(widest, width);
            height += tallest;
        }
        // A side is -1, an invalid length in QSize, when the items add nothing to it; margins and
        // gaps alone make no size. Three items of 100 by 40, two per line, with Qt::Vertical,
        // spacing 4 and no margins give 204 by 84.
        int const w =
            widest <= 0
                ? -1
                : boundedLength(widest + margins.left() + margins.right() + qint64(perRow - 1) * horizontalSpacing);
        int const h =
            height <= 0 ? -1
                        : boundedLength(height + margins.top() + margins.bottom() + qint64(rows - 1) * verticalSpacing);
        return QSize(w, h);
    }

    QList<QLayoutItem*> items;
    // Never below 1, which setItemsPerLine() sees to, because lines() divides by it.
    int itemsPerLine = 2;
    int horizontalSpacing = ui::common::types::DPIX(4);
    int verticalSpacing = ui::common::types::DPIY(4);
    Qt::Orientation orientation = Qt::Vertical;
    DeployDirection deployDirection = RowsFirst;
    QRect geometry;
};

PreviewLayout::PreviewLayout() : d(std::make_unique<Impl>()) {}

PreviewLayout::~PreviewLayout()
{
    // QLayout leaves the items to its subclasses. A plain QWidgetItem does not own its widget, so
    // deleting it leaves the widget alone.
    qDeleteAll(d->items);
}

QRect PreviewLayout::geometry() const
{
    return d->geometry;
}

void PreviewLayout::addItem(QLayoutItem* item)
{
    if (!item)
        return;
    d->items.append(item);
    update();
}

Qt::Orientations PreviewLayout::expandingDirections() const
{
    return d->orientation;
}

QSize PreviewLayout::minimumSize() const
{
    return d->size(contentsMargins(), [](QLayoutItem* item) { return item->minimumSize(); });
}

QSize PreviewLayout::maximumSize() const
{
    return d->size(contentsMargins(), [](QLayoutItem* item) { return item->maximumSize(); });
}

QSize PreviewLayout::sizeHint() const
{
    // setGeometry() uses placedSize() as well, so the hint is measured with the sizes the items
    // are given.
    return d->size(contentsMargins(), &placedSize);
}

void PreviewLayout::setGeometry(QRect const& rect)
{
    // Kept even when there is nothing to place, so geometry() returns the last rectangle set.
    d->geometry = rect;
    QLayout::setGeometry(rect);
    QList<QLayoutItem*> const visible = d->visibleItems();
    int const c = visible.size();
    if (c == 0)
        return;
    QMargins const margins = contentsMargins();
    int const l = d->lines(c);
    int const n = d->itemsPerLine;
    if (d->deployDirection == RowsFirst) {
        int const perRow = d->vertical() ? n : l;
        int y = rect.top() + margins.top();
        for (int first = 0; first < c; first += perRow) {
            int x = rect.left() + margins.left();
            int rowHeight = 0;
            for (int i = first; i < std::min(c, first + perRow); ++i) {
                QSize const size = placedSize(visible.at(i));
                visible.at(i)->setGeometry(QRect(QPoint(x, y), size));
                rowHeight = std::max(rowHeight, size.height());
                // The next item starts after this one's own width, so columns line up only if the
                // widths agree; a new row starts below the tallest item of the last.
                x += size.width() + d->horizontalSpacing;
            }
            y += rowHeight + d->verticalSpacing;
        }
    } else {
        // Five items at two per line with Qt::Vertical make 3 lines, so the first column holds
        // items 0 to 2 and the second 3 and 4.
        int const perColumn = d->vertical() ? l : n;
        int x = rect.left() + margins.left();
        for (int first = 0; first < c; first += perColumn) {
            int y = rect.top() + margins.top();
            int columnWidth = 0;
            for (int i = first; i < std::min(c, first + perColumn); ++i) {
                QSize const size = placedSize(visible.at(i));
                visible.at(i)->setGeometry(QRect(QPoint(x, y), size));
                columnWidth = std::max(columnWidth, size.width());
                y += size.height() + d->verticalSpacing;
            }
            x += columnWidth + d->horizontalSpacing;
        }
    }
}

QLayoutItem* PreviewLayout::itemAt(int index) const
{
    // Hidden items count here, unlike in placing. QLayout walks the items until it gets null, so
    // an index past the end must return it.
    return index >= 0 && index < d->items.size() ? d->items.at(index) : nullptr;
}

QLayoutItem* PreviewLayout::takeAt(int index)
{
    if (index < 0 || index >= d->items.size())
        return nullptr;
    // From here on the item belongs to the caller.
    QLayoutItem* const item = d->items.takeAt(index);
    update();
    return item;
}

int PreviewLayout::count() const
{
    return d->items.size();
}

bool PreviewLayout::isEmpty() const
{
    // True only without items: a layout whose widgets are all hidden is not empty, though its size
    // hint is (-1, -1).
    return d->items.isEmpty();
}

void PreviewLayout::insertItem(QLayoutItem* item, int index)
{
    if (!item || index < 0 || index > d->items.size())
        return;
    // The item is stored as it is; unlike addWidget(), this does not reparent its widget, which is
    // left to the caller.
    d->items.insert(index, item);
    update();
}

void PreviewLayout::clear()
{
    qDeleteAll(d->items);
    // Emptied before the next layout pass, which would otherwise reach deleted items.
    d->items.clear();
    update();
}

void PreviewLayout::replaceItems(int first, int second)
{
    int const size = d->items.size();
    if (first == second || first < 0 || second < 0 || first >= size || second >= size)
        return;
    d->items.swapItemsAt(first, second);
    update();
}

void PreviewLayout::setVerticalSpacing(int spacing)
{
    d->verticalSpacing = spacing;
    update();
}

void PreviewLayout::setHorizontalSpacing(int spacing)
{
    d->horizontalSpacing = spacing;
    update();
}

void PreviewLayout::setItemsPerLine(int count)
{
    d->itemsPerLine = std::max(1, count);
    update();
}

void PreviewLayout::setOrientation(Qt::Orientation orientation)
{
    if (d->orientation == orientation)
        return;
    d->orientation = orientation;
    update();
}

void PreviewLayout::setDeployDirection(DeployDirection direction)
{
    if (d->deployDirection == direction)
        return;
    d->deployDirection = direction;
    update();
}

} // namespace ui::controls::layouts
