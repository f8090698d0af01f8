/*
 * Makes a tile for an item, wires it both ways and takes it back when the grid is done with it.
 * Changes in an effect or download flow into its tile through connections that end with the tile,
 * while the tile's requests leave as the delegate's signals with the item attached. Effect tiles
 * are also entered in two maps, item to tiles and tile to item, which must change together:
 * marking goes through the first and release starts from the second. Store and download tiles are
 * in neither, so they carry no selection marks.
 */
#include "ui/tools/effects/item_list_delegate.h"

#include "ui/common/types/dpi.h"
#include "ui/tools/effects/asset_store_thumbnail.h"
#include "ui/tools/effects/download_item_view.h"
#include "ui/tools/effects/effect_widget.h"
#include "ui/tools/effects/thumbnail_dispenser.h"

namespace ui::tools::effects {

namespace {

bool withControl(Qt::KeyboardModifiers modifiers)
{
    return modifiers.testFlag(Qt::ControlModifier);
}

// Keeps a tile's thumbnail future for as long as the tile lives. The future is not held by its own connection:
// a connection's function outlives the receiver until the sender cleans up, so a released tile would keep its
// future, and the dispenser its load, alive.
class FutureHolder : public QObject
{
public:
    FutureHolder(QObject* tile, std::shared_ptr<ThumbnailFuture> future) : QObject(tile), future(std::move(future)) {}

    std::shared_ptr<ThumbnailFuture> const future;
};

// The share done, from 0 to 1: 50 of 200 gives 0.25. A size of zero gives 0 instead of a division
// by zero.
double progressOf(DownloadInfo const& download)
{
    return download.size() > 0 ? double(download.downloaded()) / double(download.size()) : 0.0;
}

} // namespace

ItemListDelegate::ItemListDelegate(ThumbnailDispenser* thumbnails) : m_thumbnails(thumbnails) {}

ItemListDelegate::~ItemListDelegate() = default;

QSize ItemListDelegate::itemSizeHint() const
{
    return QSize(130_dpx, 100_dpy);
}

QWidget* ItemListDelegate::createItemView(ItemPtr const& item)
{
    if (!item)
        return nullptr;
    switch (item->type()) {
    case ItemType::Effect:
        return createEffectView(item);
    case ItemType::AssetStore: {
        auto* const tile = new AssetStoreThumbnail();
        connect(tile, &AssetStoreThumbnail::activated, this,
                [this, item](Qt::KeyboardModifiers modifiers) { emit activated(item, withControl(modifiers)); });
        return tile;
    }
    case ItemType::Download:
        return createDownloadView(item);
    }
    // Reached only for a type value outside the cases above.
    return nullptr;
}

QWidget* ItemListDelegate::createEffectView(ItemPtr const& item)
{
    auto const info = item->effectInfo();
    auto* const tile = new EffectWidget();
    // One item may have several tiles at once, hence a set. Both maps hold the item's shared
    // pointer, which keeps it alive until the tile is released.
    m_itemToViews[item].insert(tile);
    m_viewToItem[tile] = item;

    if (m_thumbnails) {
        // The dispenser may give no future; the tile then stays without a picture.
        if (auto future = m_thumbnails->request(info->hash(), effectThumbnailSize(), Qt::KeepAspectRatio)) {
            ThumbnailFuture* const watched = future.get();
            new FutureHolder(tile, std::move(future));
            connect(watched, &ThumbnailFuture::finished, tile, [tile, watched] { tile->setPixmap(watched->result()); });
        }
    }

    connect(tile, &EffectWidget::activated, this,
            [this, item](bool controlPressed) { emit activated(item, controlPressed); });
    // Asks for the opposite of what the tile shows, so an unmarked tile requests true. The tile
    // itself changes only when the effect reports favouriteChanged.
    connect(tile, &EffectWidget::toggleFavouriteRequested, this,
            [this, item, tile] { emit updateFavouriteRequested(item, !tile->isFavourite()); });
    connect(tile, &EffectWidget::renameRequest, this,
            [this, item](QString const& newName) { emit renameEffectRequested(item, newName); });
    if (m_effectsRemovable) {
        tile->setRemovable(true);
        connect(tile, &EffectWidget::removeRequested, this, [this, item] { emit removeRequested(item); });
    }

    // A plain pointer is enough in the lambdas below: the effect is the sender, so it exists
    // whenever they run. Each value is also set once by hand, as the signals tell only of later
    // changes.
    EffectInfo* const effect = info.get();
    connect(effect, &EffectInfo::nameChanged, tile, [tile, effect] { tile->setName(effect->name()); });
    tile->setName(effect->name());
    connect(effect, &EffectInfo::favouriteChanged, tile, [tile, effect] { tile->setFavourite(effect->isFavourite()); });
    tile->setFavourite(effect->isFavourite());
    if (m_notifyMarkerEnabled) {
        connect(effect, &EffectInfo::notifyChanged, tile, [tile, effect] { tile->setNotify(effect->isNotify()); });
        tile->setNotify(effect->isNotify());
    }
    // A tile made after its item was selected gets its marks here, as mark() reaches only tiles
    // that exist.
    if (m_selected.count(item)) {
        tile->setSelected(true);
        tile->setChecked(m_checkSelected);
    }
    return tile;
}

QWidget* ItemListDelegate::createDownloadView(ItemPtr const& item)
{
    auto const download = item->downloadInfo();
    auto* const tile = new DownloadItemView();
    connect(tile, &DownloadItemView::activated, this,
            [this, item](Qt::KeyboardModifiers modifiers) { emit activated(item, withControl(modifiers)); });
    DownloadInfo* const info = download.get();
    connect(info, &DownloadInfo::nameChanged, tile, [tile, info] { tile->setName(info->name()); });
    connect(info, &DownloadInfo::progressChanged, tile, [tile, info] { tile->setProgress(progressOf(*info)); });
    connect(info, &DownloadInfo::downloadingChanged, tile,
            [tile, info] { tile->setDownloading(info->isDownloading()); });
    tile->setName(info->name());
    // Below a size of 2 the tile keeps its own starting progress until the first progressChanged.
    if (info->size() >= 2)
        tile->setProgress(progressOf(*info));
    tile->setDownloading(info->isDownloading());
    return tile;
}

void ItemListDelegate::releaseItemView(QWidget* view)
{
    if (!view)
        return;
    auto const found = m_viewToItem.find(view);
    if (found != m_viewToItem.end()) {
        // A copy, because erasing the entry would destroy the pointer that the lookup below still
        // needs.
        ItemPtr const item = found->second;
        m_viewToItem.erase(found);
        auto const views = m_itemToViews.find(item);
        if (views != m_itemToViews.end()) {
            // The cast holds because createEffectView() alone fills m_viewToItem, so a view found
            // there is an EffectWidget.
            views->second.erase(static_cast<EffectWidget*>(view));
            if (views->second.empty())
                m_itemToViews.erase(views);
        }
    }
    // Deleted later: a tile's signal may have led here, with its handler still on the stack.
    view->deleteLater();
}

void ItemListDelegate::setEffectsRemovable(bool removable)
{
    m_effectsRemovable = removable;
}

void ItemListDelegate::setCheckSelected(bool check)
{
    // Also read by mark(), so tiles already made keep their check until they are next marked.
    m_checkSelected = check;
}

void ItemListDelegate::setNotifyMarkerEnabled(bool enabled)
{
    m_notifyMarkerEnabled = enabled;
}

void ItemListDelegate::mark(ItemPtr const& item, bool selected)
{
    // Walks the live set itself, so nothing called in this loop may make or release a tile of the
    // same item.
    for (EffectWidget* const tile : findEffectViews(item)) {
        tile->setSelected(selected);
        tile->setChecked(selected && m_checkSelected);
    }
}

// Touches only the tiles whose state changes. From {A, B} to {B, C}: B is struck from the old set
// and left alone, C is marked, and A, the one left over, is unmarked. The parameter is a copy, so
// striking items from m_selected cannot disturb the loop even when the caller passes
// selectedEffects().
void ItemListDelegate::setSelectedEffects(std::set<ItemPtr> items)
{
    for (ItemPtr const& item : items) {
        if (!m_selected.erase(item))
            mark(item, true);
    }
    for (ItemPtr const& item : m_selected)
        mark(item, false);
    m_selected = std::move(items);
}

void ItemListDelegate::addSelectedEffect(ItemPtr const& item)
{
    if (m_selected.insert(item).second)
        mark(item, true);
}

void ItemListDelegate::removeSelectedEffect(ItemPtr const& item)
{
    if (m_selected.erase(item))
        mark(item, false);
}

std::set<ItemPtr> const& ItemListDelegate::selectedEffects() const
{
    return m_selected;
}

// The reference is to the live set and dies when the item's last tile is released. An item without
// tiles gets the shared empty set.
std::set<EffectWidget*> const& ItemListDelegate::findEffectViews(ItemPtr const& item) const
{
    auto const found = m_itemToViews.find(item);
    return found == m_itemToViews.end() ? m_noViews : found->second;
}

} // namespace ui::tools::effects

#include "moc_item_list_delegate.cpp"
