#pragma once

#include "ui/layouts/item_grid_layout_base.h"

#include <memory>

class QSize;

namespace ui::layouts {

// A grid of cells of one given size with a given number of items per line.
class FixedSizeItemGridLayout : public ItemGridLayoutBase
{
    Q_OBJECT
public:
    FixedSizeItemGridLayout();
    ~FixedSizeItemGridLayout() override;

    void setItemSize(QSize const& size);
    // Not clamped: with 0 or fewer items per line there are no cells.
    void setItemsPerLine(int count);

    QSizeF currentItemSize() const override;
    int currentItemsPerLine() const override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::layouts
