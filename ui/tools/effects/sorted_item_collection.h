#pragma once

#include "ui/tools/effects/effect_item_model.h"

#include <QObject>
#include <QString>

#include <vector>

namespace ui::tools::effects {

// The one order of the grid's items: effects by name in the locale's order, stable for names that compare equal,
// then the store and download items in the order they had.
void sortItemsVector(std::vector<ItemPtr>& items);

// The browser's items, filtered by pack, by name (regardless of case) and to favourites, in the grid's order. The
// slots only record what changed; update() sorts and filters again, once per batch and only what needs it, and
// emits resultChanged() when the result may have changed. Items are told apart by address.
//
// Interface thread only.
class SortedItemCollection : public QObject
{
    Q_OBJECT

public:
    SortedItemCollection();
    ~SortedItemCollection() override;

    // -1: every pack.
    void setEffectPackFilter(int packID);
    void setNameFilter(QString const& filter);
    void setFavouriteFilterEnabled(bool enabled);
    int effectPackFilter() const;
    QString nameFilter() const;
    bool favouriteFilterEnabled() const;
    bool hasEnabledFilters() const;

    void update();

    std::vector<ItemPtr> resultItems() const;
    // Entries first up to, not including, end, both cut to the result; empty for a negative first or end < first.
    std::vector<ItemPtr> resultItemsFromRange(int first, int end) const;
    bool isResultEmpty() const;

public slots:
    void reset(std::vector<ui::tools::effects::ItemPtr> items);
    void add(ui::tools::effects::ItemPtr item);
    void remove(ui::tools::effects::ItemPtr item);
    void onRenamed(ui::tools::effects::ItemPtr item);
    void onFavouriteChanged(ui::tools::effects::ItemPtr item);
    void onEffectPackChanged(ui::tools::effects::ItemPtr item, int oldPackid, int newPackID);

signals:
    void resultChanged();

private:
    bool passes(ItemPtr const& item) const;
    std::vector<ItemPtr> const& result() const;

    bool m_allItemsNeedSorting = false;
    bool m_resultNeedsSorting = false;
    bool m_filterDirty = false;
    bool m_resultChangedPending = false;
    int m_packFilter = -1;
    bool m_favouriteFilter = false;
    QString m_nameFilter;
    std::vector<ItemPtr> m_allItems;
    std::vector<ItemPtr> m_filteredItems;
};

// Keeps the collection following the collector's effects until the collection goes; each report is followed by
// update().
void connectCollectionToCollector(EffectItemCollector* collector, SortedItemCollection* collection);

} // namespace ui::tools::effects
