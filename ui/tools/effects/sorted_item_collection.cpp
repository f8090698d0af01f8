/*
 * Holds all items in one vector and, while a filter is on, the passing ones in a second; result()
 * picks the one that readers see. Changes edit the vectors at once but leave sorting, refiltering
 * and the signal to update(), steered by four flags. Until update() has run, readers may therefore
 * see an unsorted or outdated result. connectCollectionToCollector() pairs each of the collector's
 * reports with an update(); other callers have to call it themselves after their changes.
 */
#include "ui/tools/effects/sorted_item_collection.h"

#include <algorithm>

namespace ui::tools::effects {

namespace {

// Takes out one occurrence and tells whether there was one. The others keep their order, so a
// sorted vector stays sorted and removal needs no sort flag.
bool eraseFirst(std::vector<ItemPtr>& items, ItemPtr const& item)
{
    auto const it = std::find(items.begin(), items.end(), item);
    if (it == items.end())
        return false;
    items.erase(it);
    return true;
}

} // namespace

// Items must not be null. Store, "Glow", download, "Blur" becomes "Blur", "Glow", store, download.
void sortItemsVector(std::vector<ItemPtr>& items)
{
    std::stable_sort(items.begin(), items.end(), [](ItemPtr const& a, ItemPtr const& b) {
        // The type tests come before the names because effectInfo() is meant for effects alone. An
        // item of another type is never less than anything, so two of them count as equal and the
        // stable sort keeps their order.
        if (a->type() != ItemType::Effect)
            return false;
        if (b->type() != ItemType::Effect)
            return true;
        return QString::localeAwareCompare(a->effectInfo()->name(), b->effectInfo()->name()) < 0;
    });
}

SortedItemCollection::SortedItemCollection() = default;

SortedItemCollection::~SortedItemCollection() = default;

// Like the other two filter setters, it just marks the filtered list as outdated; the items are
// tested in update().
void SortedItemCollection::setEffectPackFilter(int packID)
{
    if (packID == m_packFilter)
        return;
    m_packFilter = packID;
    m_filterDirty = true;
}

void SortedItemCollection::setNameFilter(QString const& filter)
{
    if (filter == m_nameFilter)
        return;
    m_nameFilter = filter;
    m_filterDirty = true;
}

void SortedItemCollection::setFavouriteFilterEnabled(bool enabled)
{
    if (enabled == m_favouriteFilter)
        return;
    m_favouriteFilter = enabled;
    m_filterDirty = true;
}

int SortedItemCollection::effectPackFilter() const
{
    return m_packFilter;
}

QString SortedItemCollection::nameFilter() const
{
    return m_nameFilter;
}

bool SortedItemCollection::favouriteFilterEnabled() const
{
    return m_favouriteFilter;
}

// Also decides which vector is the result, so add(), remove() and update() ask it before touching
// the filtered one.
bool SortedItemCollection::hasEnabledFilters() const
{
    return m_packFilter >= 0 || !m_nameFilter.isEmpty() || m_favouriteFilter;
}

bool SortedItemCollection::passes(ItemPtr const& item) const
{
    switch (item->type()) {
    case ItemType::AssetStore:
    case ItemType::Download:
        return true;
    case ItemType::Effect: {
        auto const info = item->effectInfo();
        // All three conditions must hold. An empty name filter is found at position 0 of every
        // name and so excludes nothing; "bl" finds "Blur" at 0 and "Double" at 3.
        return (m_packFilter == -1 || m_packFilter == info->packID()) && (!m_favouriteFilter || info->isFavourite()) &&
               info->name().indexOf(m_nameFilter, 0, Qt::CaseInsensitive) != -1;
    }
    }
    return false;
}

std::vector<ItemPtr> const& SortedItemCollection::result() const
{
    return hasEnabledFilters() ? m_filteredItems : m_allItems;
}

void SortedItemCollection::update()
{
    // Sorted before filtering: the copy below keeps the order of m_allItems, so a freshly filtered
    // list needs no sort of its own.
    if (m_allItemsNeedSorting) {
        sortItemsVector(m_allItems);
        m_allItemsNeedSorting = false;
    }
    if (m_filterDirty) {
        m_resultNeedsSorting = false;
        m_resultChangedPending = m_resultChangedPending || !m_filteredItems.empty();
        m_filteredItems.clear();
        if (hasEnabledFilters())
            std::copy_if(m_allItems.begin(), m_allItems.end(), std::back_inserter(m_filteredItems),
                         [this](ItemPtr const& item) { return passes(item); });
        m_resultChangedPending = m_resultChangedPending || !m_filteredItems.empty();
        m_filterDirty = false;
    } else if (m_resultNeedsSorting) {
        // Reached when the filtered list kept its members but an item was appended or renamed.
        sortItemsVector(m_filteredItems);
        m_resultNeedsSorting = false;
    }
    if (m_resultChangedPending) {
        // Lowered before the signal, so a slot that calls update() again does not set off the same
        // signal once more.
        m_resultChangedPending = false;
        emit resultChanged();
    }
}

std::vector<ItemPtr> SortedItemCollection::resultItems() const
{
    return result();
}

std::vector<ItemPtr> SortedItemCollection::resultItemsFromRange(int first, int end) const
{
    if (first < 0 || end < first)
        return {};
    auto const& items = result();
    auto const size = int(items.size());
    // Cutting both ends to the size keeps first <= end. With 5 items, 3 to 10 gives the entries 3
    // and 4, and 7 to 9 becomes 5 to 5, which is empty.
    first = std::min(first, size);
    end = std::min(end, size);
    return std::vector<ItemPtr>(items.begin() + first, items.begin() + end);
}

bool SortedItemCollection::isResultEmpty() const
{
    return result().empty();
}

// The filtered list keeps the old items until update() rebuilds it. The change is marked as
// pending outright, so that update() emits even if the new items equal the old ones.
void SortedItemCollection::reset(std::vector<ItemPtr> items)
{
    m_allItems = std::move(items);
    m_allItemsNeedSorting = true;
    m_filterDirty = true;
    m_resultChangedPending = true;
}

// Null is ignored, but duplicates are not looked for: an item added twice stands twice, and
// remove() takes out one of them.
void SortedItemCollection::add(ItemPtr item)
{
    if (!item)
        return;
    m_allItems.push_back(item);
    m_allItemsNeedSorting = true;
    if (!hasEnabledFilters()) {
        // With a filter on, an item that fails it leaves the result alone and causes no signal. If
        // the filtered list is already outdated, appending is pointless, since update() rebuilds
        // it from m_allItems.
        m_resultChangedPending = true;
    } else if (!m_filterDirty && passes(item)) {
        m_filteredItems.push_back(item);
        m_resultNeedsSorting = true;
        m_resultChangedPending = true;
    }
}

void SortedItemCollection::remove(ItemPtr item)
{
    if (!eraseFirst(m_allItems, item))
        return;
    if (!hasEnabledFilters()) {
        m_resultChangedPending = true;
        return;
    }
    // An item that the filters had hidden was not in the result, so its removal is not reported.
    if (eraseFirst(m_filteredItems, item))
        m_resultChangedPending = true;
}

// A new name can move any effect, so the full list is sorted again. With a name filter it can also
// change who passes: under "bl", "Blur" renamed to "Glow" drops out. Without one, the members stay
// and sorting is enough.
void SortedItemCollection::onRenamed(ItemPtr)
{
    m_allItemsNeedSorting = true;
    m_resultChangedPending = true;
    if (!m_nameFilter.isEmpty())
        m_filterDirty = true;
    else
        m_resultNeedsSorting = true;
}

// The favourite mark affects neither order nor the other filters, so without the favourites filter
// there is nothing to do.
void SortedItemCollection::onFavouriteChanged(ItemPtr)
{
    if (m_favouriteFilter)
        m_filterDirty = true;
}

// Moves one item in or out instead of filtering everything again. With the filter on pack 3, a
// change from 3 to 5 takes the item out, 5 to 3 brings it in, and 5 to 7 touches nothing.
void SortedItemCollection::onEffectPackChanged(ItemPtr item, int oldPackid, int newPackID)
{
    if (m_packFilter == -1 || oldPackid == newPackID)
        return;
    if (oldPackid == m_packFilter && eraseFirst(m_filteredItems, item))
        m_resultChangedPending = true;
    // passes() reads the pack from the effect itself, which must already carry the new one when
    // this is called. It also applies the name and favourites filters, and an item not in
    // m_allItems stays out.
    if (newPackID == m_packFilter && item &&
        std::find(m_allItems.begin(), m_allItems.end(), item) != m_allItems.end() && passes(item)) {
        m_filteredItems.push_back(item);
        m_resultNeedsSorting = true;
        m_resultChangedPending = true;
    }
}

// Copies nothing that the collector already holds; reset() is the way to fill the collection. Call
// it once per pair: a second call doubles the connections, and each added effect would then stand
// twice.
void connectCollectionToCollector(EffectItemCollector* collector, SortedItemCollection* collection)
{
    // The collection is the context object, so the connection ends with it and the captured
    // pointer is not used afterwards.
    QObject::connect(collector, &EffectItemCollector::effectAdded, collection, [collection](ItemPtr const& item) {
        collection->add(item);
        collection->update();
    });
    QObject::connect(collector, &EffectItemCollector::effectRemoved, collection, [collection](ItemPtr const& item) {
        collection->remove(item);
        collection->update();
    });
    QObject::connect(collector, &EffectItemCollector::packOfEffectChanged, collection,
                     [collection](ItemPtr const& item, int oldPackID, int newPackID) {
                         collection->onEffectPackChanged(item, oldPackID, newPackID);
                         collection->update();
                     });
    QObject::connect(collector, &EffectItemCollector::nameChanged, collection, [collection](ItemPtr const& item) {
        collection->onRenamed(item);
        collection->update();
    });
    // The flag sent along is not needed, because passes() asks the effect itself.
    QObject::connect(collector, &EffectItemCollector::favouriteChanged, collection,
                     [collection](ItemPtr const& item, bool) {
                         collection->onFavouriteChanged(item);
                         collection->update();
                     });
}

} // namespace ui::tools::effects

#include "moc_sorted_item_collection.cpp"
