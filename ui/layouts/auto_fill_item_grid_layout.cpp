/*
 * Works out how many items fit in a line and stretches them to use up the rest. The result is
 * cached in the private object: the size setters and setGeometry recompute it, and the current...
 * getters just read it.
 */
#include "ui/layouts/auto_fill_item_grid_layout.h"

#include <QObject>
#include <QRect>
#include <QSize>
#include <QSizeF>

#include <algorithm>

namespace ui::layouts {

class AutoFillItemGridLayout::Impl : public QObject
{
public:
    explicit Impl(AutoFillItemGridLayout* layout) : layout(layout) {}

    // Along means in the direction of a line (the width when vertical), across the other one. With
    // 350 available, spacing 10, minimum 100 x 50 and maximum width 200, 360 / 110 gives 3 items,
    // each (360 - 30) / 3 = 110 wide and 50 * 110 / 100 = 55 high.
    void computeItemSize(QRect const& rect)
    {
        QSize base = minSize;
        // Without a minimum the maximum serves as the base, so the items get exactly the maximum
        // size.
        if (!base.isValid())
            base = maxSize;
        if (!base.isValid())
            return;
        bool const vertical = layout->orientation() == Qt::Vertical;
        QMargins const margins = layout->contentsMargins();
        int const spacing = vertical ? layout->horizontalSpacing() : layout->verticalSpacing();
        int const available = vertical ? rect.width() - margins.left() - margins.right()
                                       : rect.height() - margins.top() - margins.bottom();
        int const baseAlong = vertical ? base.width() : base.height();
        int const baseAcross = vertical ? base.height() : base.width();
        int const limit = vertical ? maxSize.width() : maxSize.height();
        int const step = spacing + baseAlong;
        // A base size without length along the line cannot be shared out, nor scaled across it.
        if (baseAlong <= 0 || step <= 0)
            return;
        // n items have only n - 1 gaps; adding one spacing to the available length lets each item
        // count as a full step.
        int const perLine = (available + spacing) / step;
        if (perLine <= 0) {
            // Not even one item fits: no cells.
            itemsPerLine = 0;
            itemWidth = -1.0;
            itemHeight = -1.0;
            return;
        }
        // Without a maximum size the limit is -1, which makes both item lengths negative.
        double const along = std::min(double(available + spacing - spacing * perLine) / perLine, double(limit));
        double const across = double(baseAcross) * along / baseAlong;
        itemWidth = vertical ? along : across;
        itemHeight = vertical ? across : along;
        itemsPerLine = perLine;
    }

    AutoFillItemGridLayout* const layout;
    double itemWidth = -1.0;
    double itemHeight = -1.0;
    QSize minSize{-1, -1};
    QSize maxSize{-1, -1};
    int itemsPerLine = 0;
};

AutoFillItemGridLayout::AutoFillItemGridLayout() : d(std::make_unique<Impl>(this)) {}

AutoFillItemGridLayout::~AutoFillItemGridLayout() = default;

void AutoFillItemGridLayout::setItemMinSize(QSize const& size)
{
    if (d->minSize == size)
        return;
    d->minSize = size;
    // Recomputed at once for the present geometry, so the getters are up to date before the next
    // layout pass.
    d->computeItemSize(geometry());
    update();
}

void AutoFillItemGridLayout::setItemMaxSize(QSize const& size)
{
    if (d->maxSize == size)
        return;
    d->maxSize = size;
    d->computeItemSize(geometry());
    update();
}

int AutoFillItemGridLayout::currentLineHeight() const
{
    return int(d->itemHeight);
}

void AutoFillItemGridLayout::setGeometry(QRect const& rect)
{
    // Must come before the base call, so that currentItemSize and currentItemsPerLine already
    // answer for the new rectangle while the base runs.
    d->computeItemSize(rect);
    ItemGridLayoutBase::setGeometry(rect);
}

QSizeF AutoFillItemGridLayout::currentItemSize() const
{
    return QSizeF(d->itemWidth, d->itemHeight);
}

int AutoFillItemGridLayout::currentItemsPerLine() const
{
    return d->itemsPerLine;
}

} // namespace ui::layouts

#include "moc_auto_fill_item_grid_layout.cpp"
