/*
 * Drives the effects browser: it decides which packs and effect tiles the view shows and turns
 * clicks into calls on the manager. Pack changes come from the pack collector and rebuild the pack
 * list. Tiles come from a sorted collection that is made on demand and dropped again at the top
 * level once no filter is left. Its results reach the view through onItemsChanged, mostly on a
 * later turn of the event loop. The opened pack, the search text and the favourite filter together
 * decide which parts are visible, so each handler changes that state first and refreshes
 * visibility after. The applied marks and the new-item marks are tracked separately from the
 * collection.
 */
#include "ui/tools/effects/effects_presenter.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "ui/dialogs/name_dialog.h"
#include "ui/helpers/file_filters.h"
#include "ui/helpers/language_change_watch.h"
#include "ui/tools/effects/effect_manager.h"
#include "ui/tools/effects/i_effects_view.h"
#include "ui/tools/effects/sorted_item_collection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include <algorithm>

namespace ui::tools::effects {

using core::video::effects::EffectHash;
using pack::InfoPtr;

// The view is used without a null check, while a null manager is allowed and leaves empty lists.
// The order matters: the two special entries must exist before retranslateUI, which names the
// download entry, and m_allEffects must be set before the first pack list is collected.
EffectsPresenter::EffectsPresenter(IEffectsView* view, EffectManager* manager) : m_view(view), m_manager(manager)
{
    m_view->setEffectsVisible(false);
    m_view->setItems({});
    m_view->setPacksVisible(true);
    // The back button always shows: at the top level it leaves the effects tool.
    m_view->setBackVisible(true);
    m_view->setHelpButtonVisible(false);
    m_view->setFavouriteVisible(true);
    m_view->setMoveEffectsButtonVisible(false);

    // Both entries live as long as the presenter and are moved in and out of the collection as
    // packs open and close. The view can thus tell them apart by pointer through assetStoreItem
    // and downloadItem.
    m_assetStoreItem = std::make_shared<Item>(ItemType::AssetStore);
    m_downloadItem = std::make_shared<Item>(std::make_shared<DownloadInfo>());

    if (pack::InfoCollector* const packs = m_manager ? m_manager->packInfoCollector() : nullptr) {
        m_allEffects = packs->embeddedPackInfo(core::facade::EmbeddedEffectPack::AllEffects);
        connect(packs, &pack::InfoCollector::added, this, &EffectsPresenter::onEffectPacksChanged);
        connect(packs, &pack::InfoCollector::removed, this, &EffectsPresenter::onEffectPacksChanged);
        connect(packs, &pack::InfoCollector::pinnedChanged, this, &EffectsPresenter::onEffectPacksChanged);
        // A renamed pack may now pass the search, or no longer.
        connect(packs, &pack::InfoCollector::nameChanged, this, &EffectsPresenter::onEffectPacksChanged);
    }
    updateViewEffectPacks();

    if (InstanceInfoCollector* const instances = m_manager ? m_manager->instanceInfoCollector() : nullptr) {
        connect(instances, &InstanceInfoCollector::added, this, &EffectsPresenter::onInstanceAdded);
        connect(instances, &InstanceInfoCollector::removed, this, &EffectsPresenter::onInstanceRemoved);
        connect(instances, &InstanceInfoCollector::resetted, this, &EffectsPresenter::onInstancesResetted);
    }
    // The signals only report later changes, so the instances already in the stack are read once
    // here. Without a manager this hands the view an empty selection.
    onInstancesResetted();

    m_language = std::make_unique<LanguageChangeWatch>([this] { retranslateUI(); });
    retranslateUI();
}

// Defined here, where the types held by the unique_ptr members are complete.
EffectsPresenter::~EffectsPresenter() = default;

InfoPtr EffectsPresenter::openedPack() const
{
    return m_openedPack;
}

std::list<InfoPtr> const& EffectsPresenter::shownPacks() const
{
    return m_packs;
}

std::vector<ItemPtr> const& EffectsPresenter::shownItems() const
{
    return m_items;
}

bool EffectsPresenter::hasCollection() const
{
    return m_collection != nullptr;
}

bool EffectsPresenter::isFavouriteFilterOn() const
{
    return m_collection && m_collection->favouriteFilterEnabled();
}

ItemPtr EffectsPresenter::assetStoreItem() const
{
    return m_assetStoreItem;
}

ItemPtr EffectsPresenter::downloadItem() const
{
    return m_downloadItem;
}

QString EffectsPresenter::openEffectsFolderKey()
{
    return QStringLiteral("ui/open_effects_folder");
}

// The null test comes first because m_allEffects is itself null without a pack collector, and two
// null pointers would compare equal.
bool EffectsPresenter::isAllEffects(InfoPtr const& info) const
{
    return info && info == m_allEffects;
}

// The collection is the only holder of the search text: without one there is no search.
QString EffectsPresenter::nameFilter() const
{
    return m_collection ? m_collection->nameFilter() : QString();
}

// Packs.

std::list<InfoPtr> EffectsPresenter::collectEffectPacks() const
{
    pack::InfoCollector* const packs = m_manager ? m_manager->packInfoCollector() : nullptr;
    if (!packs)
        return {};
    // The ordered list is taken as a copy, so the insertion and the filtering below leave the
    // collector's own order alone.
    std::list<InfoPtr> infos = packs->orderedInfoList();
    if (m_allEffects)
        infos.push_front(m_allEffects);
    // The text searches packs at the top level only; inside a pack it is meant for the effects, so
    // the pack list stays whole. The match is a case-insensitive substring, and the all-effects
    // pack has to pass it too.
    QString const filter = nameFilter();
    if (!filter.isEmpty() && !m_openedPack)
        infos.remove_if([&](InfoPtr const& info) { return info->name().indexOf(filter, 0, Qt::CaseInsensitive) < 0; });
    // Two passes keep the relative order inside each group. With the unpinned all-effects pack X
    // in front of A, B and C, and only B pinned, the list X, A, B, C becomes B, X, A, C.
    std::list<InfoPtr> ordered;
    std::copy_if(infos.begin(), infos.end(), std::back_inserter(ordered),
                 [](InfoPtr const& info) { return info->isPinned(); });
    std::copy_if(infos.begin(), infos.end(), std::back_inserter(ordered),
                 [](InfoPtr const& info) { return !info->isPinned(); });
    return ordered;
}

// m_packs has to be replaced first: both visibility updates below read it.
void EffectsPresenter::updateViewEffectPacks()
{
    m_packs = collectEffectPacks();
    m_view->setInfoList(m_packs);
    updatePacksVisible();
    updateNotFoundGapVisible();
}

void EffectsPresenter::onEffectPacksChanged()
{
    updateViewEffectPacks();
}

// The favourite filter hides the packs even at the top level, since it leaves just effects to look
// at.
void EffectsPresenter::updatePacksVisible()
{
    m_view->setPacksVisible(!m_packs.empty() && !m_openedPack && !isFavouriteFilterOn());
}

void EffectsPresenter::updateEffectsVisible()
{
    m_view->setEffectsVisible(m_collection && !m_collection->isResultEmpty());
}

// The gap needs a search text and no matching effect. At the top level a matching pack also counts
// as a find: if the text matches one pack and no effect, the gap stays hidden. With the favourite
// filter on, or inside a pack, the packs are not on show and so do not count.
void EffectsPresenter::updateNotFoundGapVisible()
{
    bool visible = false;
    if (m_collection) {
        visible = !m_collection->nameFilter().isEmpty() && m_collection->isResultEmpty();
        // A search at the top level finds packs too.
        if (!m_openedPack && !m_collection->favouriteFilterEnabled())
            visible = visible && m_packs.empty();
    }
    m_view->setNotFoundGapVisible(visible);
}

// The favourite button goes away inside a pack, matching toggleFavouriteFilter, which does nothing
// there.
void EffectsPresenter::updateVisibleButtons()
{
    m_view->setFavouriteVisible(!m_openedPack);
    m_view->setHelpButtonVisible(m_openedPack != nullptr);
    m_view->setMoveEffectsButtonVisible(m_openedPack && m_openedPack->isMoveToAvailable());
}

// The collection.

void EffectsPresenter::makeCollection()
{
    // Assigning also destroys a previous collection with its filters, so callers make one only
    // when there is none. They then set their filter and call update themselves.
    m_collection = std::make_unique<SortedItemCollection>();
    if (EffectItemCollector* const effects = m_manager ? m_manager->effectItemCollector() : nullptr) {
        connectCollectionToCollector(effects, m_collection.get());
        m_collection->reset(effects->effectItems());
    }
    // Connected after the first fill, so that fill sends no unfiltered list to the view. Being
    // queued, a change shows in shownItems only once the event loop has run.
    connect(m_collection.get(), &SortedItemCollection::resultChanged, this, &EffectsPresenter::onItemsChanged,
            Qt::QueuedConnection);
}

// No resultChanged can come from a collection that is gone, so the view is emptied by a direct
// call.
void EffectsPresenter::clearCollection()
{
    m_collection.reset();
    onItemsChanged();
}

// An open pack keeps the collection even with no search text, because its tiles are the page. At
// the top level without filters the packs alone are shown, and the collection goes.
void EffectsPresenter::updateOrDropCollection()
{
    if (!m_collection)
        return;
    if (m_collection->hasEnabledFilters() || m_openedPack)
        m_collection->update();
    else
        clearCollection();
}

void EffectsPresenter::onItemsChanged()
{
    // A queued call may arrive after the collection was dropped; it then yields an empty list.
    m_items = m_collection ? m_collection->resultItems() : std::vector<ItemPtr>();
    m_view->setItems(m_items);
    updateEffectsVisible();
    updateNotFoundGapVisible();
    // Indexes into the old list mean nothing now, so the marked range is found anew before the
    // part last reported in view is applied to it. The view need not scroll for new tiles to count
    // as seen.
    std::tie(m_notifyBegin, m_notifyEnd) = findNotifyRange(m_items);
    unsetNotify(m_fullyViewedFirst, m_fullyViewedEnd);
}

// Opening and leaving a pack.

void EffectsPresenter::setOpenedPack(InfoPtr const& info)
{
    // The old pack must be disconnected while m_openedPack still points to it. Setting the same
    // pack again skips the connections, which would otherwise double, but still refreshes the
    // title and buttons.
    if (info != m_openedPack) {
        if (m_openedPack)
            disconnect(m_openedPack.get(), nullptr, this, nullptr);
        m_openedPack = info;
        if (m_openedPack) {
            connect(m_openedPack.get(), &pack::Info::nameChanged, this, &EffectsPresenter::updateTitle,
                    Qt::QueuedConnection);
            connect(m_openedPack.get(), &pack::Info::downloadableChanged, this,
                    &EffectsPresenter::onDownloadableChanged, Qt::QueuedConnection);
        }
    }
    updateTitle();
    updateVisibleButtons();
}

void EffectsPresenter::changeOpenedPack(InfoPtr const& info)
{
    if (!info || info == m_openedPack || !m_manager)
        return;
    // The search ends while the previous state is still in place. Coming from a top-level search,
    // this drops the collection if no other filter is on, which is why it may have to be made
    // again below; coming from another pack, the collection is kept.
    endSearch();
    setOpenedPack(info);
    // The download entry follows the opened pack's running download, if one runs.
    m_manager->showPackDownload(info->packID(), m_downloadItem->downloadInfo());
    if (!m_collection)
        makeCollection();
    // Entries added for the pack opened before may still be there, so both are taken out before
    // this pack's own conditions decide.
    m_collection->remove(m_assetStoreItem);
    m_collection->remove(m_downloadItem);
    if (!info->webPageUrl().isEmpty())
        m_collection->add(m_assetStoreItem);
    if (info->isDownloadable())
        m_collection->add(m_downloadItem);
    m_collection->setEffectPackFilter(info->packID());
    m_collection->update();
    updatePacksVisible();
}

// Serves the back button at both levels: inside a pack it returns to the top, and at the top it
// stops the editing.
void EffectsPresenter::closeOpenedPack()
{
    if (!m_openedPack) {
        // At the top level the back button leaves the effects tool.
        if (m_manager && m_manager->facades())
            m_manager->facades()->layers().stopEditingObjects();
        return;
    }
    // Ended with the pack still open, so the collection survives this step and the entries and the
    // pack filter can be cleared from it below.
    endSearch();
    setOpenedPack(nullptr);
    if (m_collection) {
        m_collection->remove(m_assetStoreItem);
        m_collection->remove(m_downloadItem);
        m_collection->setEffectPackFilter(-1);
        // A favourite filter that is still on keeps the collection; otherwise it is dropped here.
        updateOrDropCollection();
    }
    // The pack list may have been left filtered by the pack's search.
    updateViewEffectPacks();
    resetDownload();
    // No pack follows the entry any longer.
    if (m_manager)
        m_manager->showPackDownload(-1, m_downloadItem->downloadInfo());
}

// Arrives queued, so the pack may have been closed or changed since the signal. The state is
// therefore read from the pack open now, not taken from the sender.
void EffectsPresenter::onDownloadableChanged()
{
    if (!m_openedPack || !m_collection)
        return;
    if (m_openedPack->isDownloadable())
        m_collection->add(m_downloadItem);
    else
        m_collection->remove(m_downloadItem);
    m_collection->update();
}

// Search and favourites.

void EffectsPresenter::beginSearch()
{
    m_view->beginSearch();
}

void EffectsPresenter::endSearch()
{
    m_view->endSearch();
    changeSearchText(QString());
}

// An empty text never makes a collection, and clearing the last filter at the top level drops it.
// The name filter is set before the pack list is rebuilt, since collectEffectPacks reads it back
// from the collection. If there is no collection at all, the packs were not filtered and nothing
// needs a refresh.
void EffectsPresenter::changeSearchText(QString const& text)
{
    m_view->setSearchText(text);
    if (!text.isEmpty() && !m_collection)
        makeCollection();
    if (!m_collection)
        return;
    m_collection->setNameFilter(text);
    updateOrDropCollection();
    updateViewEffectPacks();
}

void EffectsPresenter::toggleFavouriteFilter()
{
    if (m_openedPack)
        return;
    bool const enabled = !isFavouriteFilterOn();
    m_view->setFavouriteActive(enabled);
    if (enabled && !m_collection)
        makeCollection();
    if (m_collection) {
        m_collection->setFavouriteFilterEnabled(enabled);
        updateOrDropCollection();
    }
    // Needed also when the collection stays: switching the filter changes whether packs are on
    // show, and with that whether they count for the not-found gap.
    updatePacksVisible();
    updateNotFoundGapVisible();
}

// Tiles.

bool EffectsPresenter::isContainedByStack(EffectHash const& hash) const
{
    InstanceInfoCollector* const instances = m_manager ? m_manager->instanceInfoCollector() : nullptr;
    if (!instances)
        return false;
    for (InstanceItemPtr const& item : instances->instanceItems())
        if (item && item->info() && item->info()->effectInfo() && item->info()->effectInfo()->hash() == hash)
            return true;
    return false;
}

void EffectsPresenter::onItemActivated(ItemPtr const& item, bool controlPressed)
{
    if (!item || !m_manager)
        return;
    switch (item->type()) {
    case ItemType::AssetStore:
        onAssetStoreActivated();
        break;
    case ItemType::Download:
        onDownloadActivated();
        break;
    case ItemType::Effect: {
        if (!item->effectInfo())
            return;
        EffectHash const hash = item->effectInfo()->hash();
        // A plain click toggles, a click with controlPressed always adds. If the stack holds the
        // effect twice, a plain click removes both instances, while a controlled one asks for a
        // third.
        if (controlPressed || !isContainedByStack(hash))
            m_manager->addEffectToStack(hash);
        else
            m_manager->removeAllInstancesOf(hash);
        break;
    }
    }
}

// Uses m_manager unchecked, as does onDownloadActivated: onItemActivated has already returned when
// it is null.
void EffectsPresenter::onAssetStoreActivated()
{
    if (m_openedPack && !m_openedPack->webPageUrl().isEmpty())
        m_manager->showEffectsStoreDialog(m_openedPack->webPageUrl());
}

void EffectsPresenter::onDownloadActivated()
{
    std::shared_ptr<DownloadInfo> const download = m_downloadItem->downloadInfo();
    // A click during a running download is ignored, so one pack is not requested twice from here.
    if (download->isDownloading() || !m_openedPack || m_openedPack->packID() < 0)
        return;
    m_manager->downloadEffectPack(m_openedPack->packID());
}

// One DownloadInfo serves whichever pack is open, so the state of the pack just left must not
// carry over to the next.
void EffectsPresenter::resetDownload()
{
    std::shared_ptr<DownloadInfo> const download = m_downloadItem->downloadInfo();
    download->setDownloading(false);
    download->setProgress(0, -1);
}

// The type test here and in the next two methods keeps out the store and download entries, which
// stand for no effect.
void EffectsPresenter::removeItem(ItemPtr const& item)
{
    if (m_manager && item && item->type() == ItemType::Effect && item->effectInfo())
        m_manager->deleteEffect(item->effectInfo()->hash());
}

void EffectsPresenter::changeEffectFavourite(ItemPtr const& item, bool newState)
{
    if (m_manager && item && item->type() == ItemType::Effect && item->effectInfo())
        m_manager->setFavoriteState(item->effectInfo()->hash(), newState);
}

void EffectsPresenter::changeEffectName(ItemPtr const& item, QString const& newName)
{
    if (m_manager && item && item->type() == ItemType::Effect && item->effectInfo())
        m_manager->renameEffect(item->effectInfo()->hash(), newName);
}

// Applied marks.

void EffectsPresenter::onInstancesResetted()
{
    m_selectedItems.clear();
    InstanceInfoCollector* const instances = m_manager ? m_manager->instanceInfoCollector() : nullptr;
    EffectItemCollector* const effects = m_manager ? m_manager->effectItemCollector() : nullptr;
    if (instances && effects) {
        for (InstanceItemPtr const& instance : instances->instanceItems()) {
            if (!instance || !instance->info() || !instance->info()->effectInfo())
                continue;
            if (ItemPtr const item = effects->itemFromEffectHash(instance->info()->effectInfo()->hash()))
                m_selectedItems.insert(item);
        }
    }
    m_view->setSelectedEffects(m_selectedItems);
}

void EffectsPresenter::onInstanceAdded(InstanceItemPtr const& instance)
{
    EffectItemCollector* const effects = m_manager ? m_manager->effectItemCollector() : nullptr;
    if (!effects || !instance || !instance->info() || !instance->info()->effectInfo())
        return;
    ItemPtr const item = effects->itemFromEffectHash(instance->info()->effectInfo()->hash());
    // A second instance of a marked effect inserts nothing, and the view is left alone.
    if (item && m_selectedItems.insert(item).second)
        m_view->setSelectedEffects(m_selectedItems);
}

void EffectsPresenter::onInstanceRemoved(InstanceItemPtr const& instance)
{
    if (!instance || !instance->info() || !instance->info()->effectInfo())
        return;
    EffectHash const hash = instance->info()->effectInfo()->hash();
    // The mark stays while another instance of the effect remains. This relies on the collector
    // having dropped the removed instance before it signals; if it were still listed, the mark
    // would never go.
    if (isContainedByStack(hash))
        return;
    auto const found = std::find_if(m_selectedItems.begin(), m_selectedItems.end(), [&](ItemPtr const& item) {
        return item->effectInfo() && item->effectInfo()->hash() == hash;
    });
    if (found == m_selectedItems.end())
        return;
    m_selectedItems.erase(found);
    m_view->setSelectedEffects(m_selectedItems);
}

// New-item marks.

std::pair<int, int> EffectsPresenter::findNotifyRange(std::vector<ItemPtr> const& items) const
{
    int const count = int(items.size());
    int begin = count;
    int end = count;
    for (int i = 0; i < count; ++i) {
        ItemPtr const& item = items[size_t(i)];
        if (item->type() == ItemType::Effect && item->isNotify()) {
            if (begin == count)
                begin = i;
            end = i + 1;
        }
    }
    return {begin, end};
}

// The range is kept because onItemsChanged applies it again to a new list.
void EffectsPresenter::onFullyViewedRangeChanged(int first, int end)
{
    m_fullyViewedFirst = first;
    m_fullyViewedEnd = end;
    unsetNotify(first, end);
}

// Clears the marks from m_notifyBegin up to the end of the part in view. With marks in {1, 4} and
// tiles 0 to 2 in view (end 3), items 1 and 2 are handled and the range becomes {3, 4}. Marks that
// lie wholly below the view are left for later.
void EffectsPresenter::unsetNotify(int first, int end)
{
    if (m_notifyBegin >= m_notifyEnd || m_notifyBegin > end || end <= first || !m_collection)
        return;
    EffectItemCollector* const effects = m_manager ? m_manager->effectItemCollector() : nullptr;
    if (!effects)
        return;
    int const stop = std::min(end, m_notifyEnd);
    // Everything up to the end of the part in view counts as seen, the tiles scrolled past above it too.
    for (ItemPtr const& item : m_collection->resultItemsFromRange(m_notifyBegin, stop)) {
        if (item->type() != ItemType::Effect || !item->isNotify())
            continue;
        // The mark stays visible for a moment before it goes. The collector is the timer's
        // context, so the call is dropped if the collector is destroyed first; the item is
        // captured by value and stays alive until then.
        QTimer::singleShot(notifyClearDelayMs, Qt::CoarseTimer, effects,
                           [effects, item] { effects->setNotify(item, false); });
    }
    // Moved on at once, not when the timers fire, so further scrolling does not start a second
    // timer for the same tiles.
    m_notifyBegin = stop;
}

// The top bar.

void EffectsPresenter::updateTitle()
{
    if (m_openedPack) {
        m_view->setTitle(m_openedPack->name());
        m_view->setSearchPlaceholder(QCoreApplication::translate("EffectTab", "Search effect"));
    } else {
        m_view->setTitle(QCoreApplication::translate("Mix", "Effects"));
        m_view->setSearchPlaceholder(QCoreApplication::translate("EffectTab", "Search effect or folder"));
    }
}

// Also called from the constructor for the first texts. The pack names are not touched here.
void EffectsPresenter::retranslateUI()
{
    updateTitle();
    m_downloadItem->downloadInfo()->setName(QCoreApplication::translate("EffectTab", "Download All"));
}

void EffectsPresenter::onAddButtonClicked()
{
    m_view->showAddMenu(!m_openedPack);
}

void EffectsPresenter::uploadFromAssetStore()
{
    if (m_manager)
        m_manager->showEffectsStoreDialog(QString());
}

void EffectsPresenter::uploadFromComputer()
{
    if (!m_manager)
        return;
    QSettings settings;
    QString const folder = settings.value(openEffectsFolderKey(), QDir::homePath()).toString();
    QStringList const files =
        QFileDialog::getOpenFileNames(nullptr, QString(), folder, ui::helpers::openCustomEffectFilter());
    // A cancelled dialog leaves the remembered folder as it was.
    if (files.isEmpty())
        return;
    settings.setValue(openEffectsFolderKey(), QFileInfo(files.first()).dir().path());
    // Worked out after the dialog has closed, since its event loop may have let the opened pack
    // change. At the top level and in the all-effects pack, files are added without a target.
    int const target = m_openedPack && !isAllEffects(m_openedPack) ? m_openedPack->packID() : -1;
    for (QString const& file : files) {
        if (target == -1)
            m_manager->addEffect(file);
        else
            m_manager->addEffect(file, target);
    }
}

void EffectsPresenter::createNewFolder()
{
    pack::InfoCollector* const packs = m_manager ? m_manager->packInfoCollector() : nullptr;
    if (!packs)
        return;
    ui::dialogs::NameDialog dialog;
    dialog.setWindowTitle(QCoreApplication::translate("EffectTab", "Create New Folder"));
    dialog.setInputPlaceholderText(QCoreApplication::translate("EffectTab", "Folder Name"));
    // The all-effects pack is added by itself because the ordered list does not carry it, as
    // collectEffectPacks shows.
    QStringList reserved;
    if (m_allEffects)
        reserved << m_allEffects->name();
    for (InfoPtr const& info : packs->orderedInfoList())
        reserved << info->name();
    dialog.setReservedNames(reserved);
    dialog.showInMainWindow(-1);
    // Any other result creates nothing.
    if (dialog.result() == 1)
        m_manager->createEffectPack(dialog.name());
}

void EffectsPresenter::moveToPack(InfoPtr const& info)
{
    if (m_manager && info && !isAllEffects(info))
        m_manager->showMoveEffectsDialog(info->packID());
}

void EffectsPresenter::moveEffects()
{
    if (m_manager && m_openedPack && !isAllEffects(m_openedPack))
        m_manager->showMoveEffectsDialog(m_openedPack->packID());
}

} // namespace ui::tools::effects

#include "moc_effects_presenter.cpp"
