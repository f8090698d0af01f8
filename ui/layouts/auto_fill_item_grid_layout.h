#pragma once

#include "ui/layouts/item_grid_layout_base.h"

#include <memory>

class QSize;

namespace ui::layouts {

// A grid whose items share out the width (or, with Qt::Horizontal, the height) so that whole items fill each line.
// The items keep the proportions of their minimum size and grow from it until one more fits in the line, never
// past the maximum size. Without a maximum size the items get no cells.
class AutoFillItemGridLayout : public ItemGridLayoutBase
{
    Q_OBJECT
public:
    AutoFillItemGridLayout();
    ~AutoFillItemGridLayout() override;

    void setItemMinSize(QSize const& size);
    void setItemMaxSize(QSize const& size);
    int currentLineHeight() const;

    void setGeometry(QRect const& rect) override;
    QSizeF currentItemSize() const override;
    int currentItemsPerLine() const override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::layouts
