/*
 * Stores a cell size and a number of items per line and returns them unchanged through the
 * overrides of the base grid. A setter that changes a value requests a new layout; setting the
 * same value again does nothing.
 */
#include "ui/layouts/fixed_size_item_grid_layout.h"

#include <QObject>
#include <QSize>
#include <QSizeF>

namespace ui::layouts {

class FixedSizeItemGridLayout::Impl : public QObject
{
public:
    // Invalid until setItemSize is called.
    QSize itemSize{-1, -1};
    int itemsPerLine = 1;
};

FixedSizeItemGridLayout::FixedSizeItemGridLayout() : d(std::make_unique<Impl>()) {}

FixedSizeItemGridLayout::~FixedSizeItemGridLayout() = default;

void FixedSizeItemGridLayout::setItemSize(QSize const& size)
{
    if (d->itemSize == size)
        return;
    d->itemSize = size;
    update();
}

void FixedSizeItemGridLayout::setItemsPerLine(int count)
{
    if (d->itemsPerLine == count)
        return;
    d->itemsPerLine = count;
    update();
}

QSizeF FixedSizeItemGridLayout::currentItemSize() const
{
    return QSizeF(d->itemSize);
}

int FixedSizeItemGridLayout::currentItemsPerLine() const
{
    return d->itemsPerLine;
}

} // namespace ui::layouts

#include "moc_fixed_size_item_grid_layout.cpp"
