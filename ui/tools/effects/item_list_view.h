#pragma once

#include "ui/tools/effects/effect_item_model.h"

#include <QRect>
#include <QWidget>

#include <list>
#include <memory>
#include <utility>
#include <vector>

namespace ui::tools::effects {

class IItemListDelegate;

// The effect grid: two columns of fixed-size tiles that exist only for the items in the part of the grid the user
// sees and a band of 360 design points above and below it. It follows the part seen from its own paint events (so
// a scroll area round it drives it) and asks its delegate for tiles as items come into the band and hands them back
// as they leave; an item that comes back gets a new tile. Items are told apart by address; each is held once.
//
// Interface thread only.
class ItemListView : public QWidget
{
    Q_OBJECT

public:
    explicit ItemListView(std::shared_ptr<IItemListDelegate> const& delegate);
    ~ItemListView() override;

    void setItems(std::vector<ItemPtr> items);
    std::vector<ItemPtr> const& items() const;
    // Before the item at the position (0 to the count); the caller updates the geometry.
    void insert(std::list<ItemPtr> const& items, int position);
    // The first entry of the item, if any; the caller updates the geometry.
    void removeOne(ItemPtr const& item);

    void setViewedRect(QRect const& rect);
    QRect viewedRect() const;
    // The indices (first, end) of the items whose tiles lie wholly in the part seen; (0, 0) for none. The end is
    // not cut to the number of items.
    std::pair<int, int> fullyVisibleRange() const;
    // The item's tile, null while it has none.
    QWidget* itemView(ItemPtr const& item) const;
    int liveViewCount() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void viewedRectChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::effects
