/*
 * Lays a small set of tiles over a large virtual grid. Changing the cell count, cell size, columns
 * or offset calls update(), after which Qt runs setGeometry(), where each tile gets its cell
 * number and rectangle. The size hint comes from the cell count, not the tiles, and the minimum
 * and maximum sizes repeat it. The cell count has to be set before the offset, which is clamped
 * against it.
 */
#include "ui/tools/gallery/ring_layout.h"

#include "ui/helpers/dpi.h"
#include "ui/tools/gallery/media_preview.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ui::tools::gallery {

class RingLayout::Impl
{
public:
    // The grid's extent along one axis for `cells` cells of `size` with `spacing` between them.
    static int extent(int cells, int size, int spacing) { return cells * (size + spacing) - spacing; }

    int rowHeight() const { return indexedSize.height() + verticalSpacing; }

    std::vector<std::pair<MediaPreview*, QLayoutItem*>> items;
    // Never below 1, since cell numbers are divided by it.
    int columnCount = 1;
    QSize indexedSize{-1, -1};
    int virtualElementCount = 0;
    int offset = 0;
    int horizontalSpacing = ui::helpers::considerDpiX(4);
    int verticalSpacing = ui::helpers::considerDpiY(12);
    QRect geometry;
};

RingLayout::RingLayout() : d(std::make_unique<Impl>())
{
    setContentsMargins(ui::helpers::considerDpiX(6), ui::helpers::considerDpiY(3), ui::helpers::considerDpiX(6),
                       ui::helpers::considerDpiY(9));
}

// The items are the layout's to delete; the tiles themselves belong to their parent widget and
// stay.
RingLayout::~RingLayout()
{
    for (auto const& item : d->items)
        delete item.second;
}

QRect RingLayout::geometry() const
{
    return d->geometry;
}

void RingLayout::addItem(QLayoutItem* item)
{
    auto* const preview = item ? qobject_cast<MediaPreview*>(item->widget()) : nullptr;
    if (!preview) {
        // The layout owns what it is given, so a refused item is freed here; for a null item the
        // delete does nothing.
        delete item;
        return;
    }
    d->items.emplace_back(preview, item);
    update();
}

Qt::Orientations RingLayout::expandingDirections() const
{
    return Qt::Vertical;
}

QSize RingLayout::minimumSize() const
{
    return sizeHint();
}

QSize RingLayout::maximumSize() const
{
    return sizeHint();
}

// With 10 tiles and offset 13 the phase is 3: position 5 shows 10 + 5 = 15, while position 2,
// below the phase, shows 10 + 2 + 10 = 22, so the window is 13 to 22. At offset 14 only position 3
// changes, from 13 to 23.
int RingLayout::cellOfPosition(int position, int offset, int tiles)
{
    // Without tiles there is nothing to take a remainder by.
    if (tiles <= 0)
        return position;
    int const phase = offset % tiles;
    return offset - phase + position + (position < phase ? tiles : 0);
}

void RingLayout::setGeometry(QRect const& rect)
{
    QLayout::setGeometry(rect);
    QMargins const margins = contentsMargins();
    int const tiles = static_cast<int>(d->items.size());
    for (int i = 0; i < tiles; ++i) {
        int const cell = cellOfPosition(i, d->offset, tiles);
        // With 4 columns, cell 22 lies in row 5, column 2.
        int const row = cell / d->columnCount;
        int const column = cell % d->columnCount;
        d->items[i].first->setIndex(cell);
        d->items[i].second->setGeometry(
            QRect(rect.left() + margins.left() + column * (d->indexedSize.width() + d->horizontalSpacing),
                  rect.top() + margins.top() + row * d->rowHeight(), d->indexedSize.width(), d->indexedSize.height()));
    }
    d->geometry = rect;
}

QLayoutItem* RingLayout::itemAt(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return d->items[index].second;
}

// The caller owns the returned item. The tiles after it move down one position, so the next
// setGeometry() may give them other cells.
QLayoutItem* RingLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* const item = d->items[index].second;
    d->items.erase(d->items.begin() + index);
    return item;
}

int RingLayout::count() const
{
    return static_cast<int>(d->items.size());
}

bool RingLayout::isEmpty() const
{
    return d->items.empty();
}

QSize RingLayout::sizeHint() const
{
    QMargins const margins = contentsMargins();
    // Rounds up to whole rows: 10 cells in 4 columns give 2 + 1 = 3.
    int const rows = d->virtualElementCount / d->columnCount + (d->virtualElementCount % d->columnCount ? 1 : 0);
    // With no rows the height extent is minus one spacing, which in design points cancels the
    // default margins: 3 + 9 - 12 = 0.
    return QSize(margins.left() + margins.right() +
                     Impl::extent(d->columnCount, d->indexedSize.width(), d->horizontalSpacing),
                 margins.top() + margins.bottom() + Impl::extent(rows, d->indexedSize.height(), d->verticalSpacing));
}

void RingLayout::setVirtualElementCount(int count)
{
    count = std::max(count, 0);
    if (count == d->virtualElementCount)
        return;
    d->virtualElementCount = count;
    update();
}

int RingLayout::virtualElementCount() const
{
    return d->virtualElementCount;
}

void RingLayout::setIndexedSize(QSize const& size)
{
    if (size == d->indexedSize)
        return;
    d->indexedSize = size;
    update();
}

void RingLayout::setColumnCount(int count)
{
    if (count == d->columnCount)
        return;
    d->columnCount = std::max(count, 1);
    update();
}

int RingLayout::columnCount() const
{
    return d->columnCount;
}

void RingLayout::setOffset(int offset)
{
    // With 100 cells and 10 tiles the offset runs from 0 to 90. With fewer cells than tiles the
    // limit is negative and the outer max makes it 0.
    offset = std::max(0, std::min(offset, d->virtualElementCount - count()));
    if (offset == d->offset)
        return;
    d->offset = offset;
    update();
}

int RingLayout::offset() const
{
    return d->offset;
}

// A row includes the spacing below it: with rows 95 apart and 4 columns, y = 200 falls in row 2,
// whose first cell is 8.
int RingLayout::firstPreviewIndexInRowByY(int y) const
{
    int const rowHeight = d->rowHeight();
    return rowHeight > 0 ? (y / rowHeight) * d->columnCount : 0;
}

int RingLayout::lastPreviewIndexInRowByY(int y) const
{
    int const rowHeight = d->rowHeight();
    // The same row ends at (2 + 1) * 4 - 1 = 11; with 10 cells in all the minimum below makes that
    // 9.
    int const last = rowHeight > 0 ? (y / rowHeight + 1) * d->columnCount - 1 : d->columnCount - 1;
    return std::min(d->virtualElementCount - 1, last);
}

} // namespace ui::tools::gallery
