/*
 * Keeps a list of items and, for those near the part of the grid in view, a map of live tiles.
 * Every change to the items or to the viewed rectangle ends in placeTiles(), which compares the
 * tiles wanted with those present, asks the delegate for new ones and hands the rest back. The
 * placer does the geometry, turning points into indices and indices into rectangles. Scrolling
 * needs no call from outside: a paint event reads the visible region and starts the same path.
 */
#include "ui/tools/effects/item_list_view.h"

#include "ui/common/types/dpi.h"
#include "ui/layouts/fixed_size_item_placer.h"
#include "ui/tools/effects/item_list_delegate.h"

#include <QEvent>
#include <QPaintEvent>

#include <algorithm>
#include <map>

namespace ui::tools::effects {

class ItemListView::Impl
{
public:
    Impl(ItemListView* owner, std::shared_ptr<IItemListDelegate> const& delegate)
        : owner(owner), delegate(delegate), preloadMargin(360_dpy)
    {
        placer.setOrientation(Qt::Vertical);
        placer.setItemsPerLine(2);
        placer.setItemSize(delegate ? delegate->itemSizeHint() : QSize(0, 0));
        placer.setHorizontalSpacing(8_dpx);
        placer.setVerticalSpacing(16_dpy);
    }

    // The tiles are children of the grid and would die with it anyway, but the delegate has to
    // strike them from its own records first.
    ~Impl()
    {
        for (auto const& [item, view] : liveTiles)
            delegate->releaseItemView(view);
    }

    int closestIndex(QPoint const& point) const { return placer.closestIndex(point, -1); }

    // Tiles are kept by item, not by index, so a tile whose item moved in the list is only given a
    // new place. Since liveTiles has one slot for each item, items must not hold the same item
    // twice.
    void placeTiles()
    {
        QRect const band = viewedRect.adjusted(0, -preloadMargin, 0, preloadMargin);
        int const first = closestIndex(band.topLeft());
        // QRect::bottomRight() is the last point inside, hence the step of one to reach the edge.
        int const last = closestIndex(band.bottomRight() + QPoint(1, 1));
        int const n = int(items.size());
        // Cuts the range to the list: with 10 items, first 4 and last 13 give 4 up to but not
        // including 10. The empty list is handled apart because std::clamp needs its lower bound
        // not above the upper, and n - 1 would be -1.
        int const begin = n == 0 ? 0 : std::clamp(first, 0, n - 1);
        int const end = std::clamp(last + 1, 0, n);

        std::map<ItemPtr, QWidget*> leaving;
        // Starts by treating every tile as leaving; the loop takes back those still wanted, and
        // what remains is released.
        leaving.swap(liveTiles);
        for (int i = begin; i < end; ++i) {
            ItemPtr const& item = items[std::size_t(i)];
            QWidget* view = nullptr;
            auto const kept = leaving.find(item);
            if (kept != leaving.end()) {
                view = kept->second;
                leaving.erase(kept);
            } else if ((view = delegate->createItemView(item))) {
                view->setParent(owner);
                view->show();
            }
            // An item the delegate has no tile for is left out of liveTiles, so it is asked for
            // again at the next placement.
            if (view) {
                view->setGeometry(placer.itemGeometry(i));
                liveTiles.emplace(item, view);
            }
        }
        for (auto const& [item, view] : leaving) {
            // Hidden at once, since the delegate deletes it only later.
            view->hide();
            delegate->releaseItemView(view);
        }
    }

    ItemListView* const owner;
    std::shared_ptr<IItemListDelegate> delegate;
    QRect viewedRect;
    ui::layouts::FixedSizeItemPlacer placer;
    std::vector<ItemPtr> items;
    std::map<ItemPtr, QWidget*> liveTiles;
    int const preloadMargin;
};

ItemListView::ItemListView(std::shared_ptr<IItemListDelegate> const& delegate)
    : d(std::make_unique<Impl>(this, delegate))
{
    d->placer.setContentMargins(contentsMargins());
}

ItemListView::~ItemListView() = default;

void ItemListView::setItems(std::vector<ItemPtr> items)
{
    d->items = std::move(items);
    d->placeTiles();
    // The size hint depends on the number of items, so the layout must ask for it again.
    updateGeometry();
}

std::vector<ItemPtr> const& ItemListView::items() const
{
    return d->items;
}

void ItemListView::insert(std::list<ItemPtr> const& items, int position)
{
    if (items.empty())
        return;
    // Out of range positions go to the nearest end: with 10 items, 12 becomes 10 and -1 becomes 0.
    position = std::clamp(position, 0, int(d->items.size()));
    d->items.insert(d->items.begin() + position, items.begin(), items.end());
    d->placeTiles();
}

void ItemListView::removeOne(ItemPtr const& item)
{
    auto const found = std::find(d->items.begin(), d->items.end(), item);
    if (found == d->items.end())
        return;
    d->items.erase(found);
    d->placeTiles();
}

void ItemListView::setViewedRect(QRect const& rect)
{
    if (rect == d->viewedRect)
        return;
    d->viewedRect = rect;
    d->placeTiles();
    emit viewedRectChanged();
}

QRect ItemListView::viewedRect() const
{
    return d->viewedRect;
}

std::pair<int, int> ItemListView::fullyVisibleRange() const
{
    QRect const& viewed = d->viewedRect;
    int first = d->closestIndex(viewed.topLeft());
    if (!viewed.contains(d->placer.itemGeometry(first)))
        first += 2;
    int end = d->closestIndex(viewed.bottomRight() + QPoint(1, 1)) + 1;
    if (!viewed.contains(d->placer.itemGeometry(end)))
        end -= 2;
    return first < end ? std::make_pair(first, end) : std::make_pair(0, 0);
}

QWidget* ItemListView::itemView(ItemPtr const& item) const
{
    auto const found = d->liveTiles.find(item);
    return found == d->liveTiles.end() ? nullptr : found->second;
}

int ItemListView::liveViewCount() const
{
    return int(d->liveTiles.size());
}

QSize ItemListView::sizeHint() const
{
    return d->placer.sizeHint(int(d->items.size()));
}

// The same as the full size, so a layout cannot squeeze the grid and a scroll area scrolls it
// instead.
QSize ItemListView::minimumSizeHint() const
{
    return sizeHint();
}

void ItemListView::paintEvent(QPaintEvent*)
{
    // Replaces whatever setViewedRect() was given last. The comparison matters: placing tiles can
    // cause another paint, and an unchanged rectangle ends the round.
    QRect const seen = visibleRegion().boundingRect();
    if (seen == d->viewedRect)
        return;
    d->viewedRect = seen;
    d->placeTiles();
    emit viewedRectChanged();
}

bool ItemListView::event(QEvent* event)
{
    if (event->type() == QEvent::ContentsRectChange) {
        // The constructor passed on only the margins of that moment, so later changes are handed
        // over here.
        d->placer.setContentMargins(contentsMargins());
        updateGeometry();
    }
    return QWidget::event(event);
}

} // namespace ui::tools::effects

#include "moc_item_list_view.cpp"
