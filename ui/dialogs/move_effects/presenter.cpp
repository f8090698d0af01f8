/*
 * Drives the page that moves effects between packs: it keeps the source pack, the destination pack
 * and the set of selected effects, and tells the view what to show. Moves, renames and pins are
 * only requested from the manager; the grids and pack lists change when its collectors report back
 * through the slots. Source and destination are never the same pack, and the one chosen in a
 * column is disabled in the other column's list. The movable count and the move bar follow from
 * the selection, the packs its effects are in and the destination.
 */
#include "ui/dialogs/move_effects/presenter.h"

#include "ui/dialogs/move_effects/i_view.h"
#include "ui/tools/effects/effect_manager.h"
#include "ui/tools/effects/sorted_item_collection.h"

#include <QCoreApplication>
#include <QList>

#include <algorithm>

namespace ui::dialogs::move_effects {

using tools::effects::ItemPtr;
using tools::effects::ItemType;
using tools::effects::pack::InfoPtr;

// The view is called from here already, through fillPackLists and setMoveBarVisible, so its lists
// and bar must exist before the presenter is made. Neither pack is chosen yet.
Presenter::Presenter(IView* view, tools::effects::EffectManager* manager) : m_view(view), m_manager(manager)
{
    // The collector's "All Effects" follows the catalogue's pin of the pack of every effect; without a manager the
    // page makes one of its own.
    if (m_manager)
        m_allEffects = m_manager->packInfoCollector()->embeddedPackInfo(core::facade::EmbeddedEffectPack::AllEffects);
    if (!m_allEffects)
        m_allEffects =
            std::make_shared<tools::effects::pack::Info>(-1, QCoreApplication::translate("EffectTab", "All Effects"));

    if (m_manager) {
        auto* const items = m_manager->effectItemCollector();
        connect(items, &tools::effects::EffectItemCollector::effectAdded, this, &Presenter::onEffectAdded);
        connect(items, &tools::effects::EffectItemCollector::effectRemoved, this, &Presenter::onEffectRemoved);
        connect(items, &tools::effects::EffectItemCollector::packOfEffectChanged, this,
                &Presenter::onEffectPackChanged);
        connect(items, &tools::effects::EffectItemCollector::nameChanged, this, &Presenter::onEffectNameChanged);
        auto* const packs = m_manager->packInfoCollector();
        connect(packs, &tools::effects::pack::InfoCollector::pinnedChanged, this,
                &Presenter::onEffectPackPinnedChanged);
        connect(packs, &tools::effects::pack::InfoCollector::added, this, &Presenter::onEffectPackAdded);
        // A renamed pack's rows are written again with the new name.
        connect(packs, &tools::effects::pack::InfoCollector::nameChanged, this, &Presenter::onEffectPackAdded);
        connect(packs, &tools::effects::pack::InfoCollector::removed, this, &Presenter::onEffectPackRemoved);
    }
    fillPackLists();
    m_view->setMoveBarVisible(false);
}

Presenter::~Presenter() = default;

// Compares the pointer, not the id: another Info with the same id does not count as "All Effects".
bool Presenter::isAllEffects(InfoPtr const& pack) const
{
    return pack && pack == m_allEffects;
}

int Presenter::packIdOf(ItemPtr const& item)
{
    auto const effect = item ? item->effectInfo() : nullptr;
    return effect ? effect->packID() : -1;
}

// A null pack shows nothing, so the slots can ask about an unset source or destination without a
// check of their own.
bool Presenter::shows(InfoPtr const& pack, ItemPtr const& item) const
{
    if (!pack || !item || !item->effectInfo())
        return false;
    return isAllEffects(pack) || packIdOf(item) == pack->packID();
}

// Fills both list boxes afresh, then puts the choices back, since setPacks enables every row. Take
// packs A, B and C, where C is not available to move to: the destination box gets A and B, the
// source box "All Effects", A, B and C. With A as source and B as destination, A is then disabled
// in the destination box and B in the source box.
void Presenter::fillPackLists()
{
    std::list<InfoPtr> const packs =
        m_manager ? m_manager->packInfoCollector()->orderedInfoList() : std::list<InfoPtr>();
    std::list<InfoPtr> targets;
    std::copy_if(packs.begin(), packs.end(), std::back_inserter(targets),
                 [](InfoPtr const& info) { return info->isMoveToAvailable(); });
    std::list<InfoPtr> sources = packs;
    sources.push_front(m_allEffects);
    m_view->setPacks(targets, true);
    m_view->setPacks(sources, false);
    if (m_source) {
        m_view->updatePack(m_source, false, true);
        m_view->selectPack(m_source, false);
    }
    if (m_destination) {
        m_view->updatePack(m_destination, false, false);
        m_view->selectPack(m_destination, true);
    }
}

InfoPtr Presenter::sourcePack() const
{
    return m_source;
}

InfoPtr Presenter::destinationPack() const
{
    return m_destination;
}

InfoPtr Presenter::allEffectsPack() const
{
    return m_allEffects;
}

void Presenter::showEffects(bool destination)
{
    m_view->setEffects(collectEffects(destination ? m_destination : m_source), destination);
}

// The old pack's scroll position is read before its grid is replaced, and its row in the
// destination box is enabled again. The selection is left alone, so effects picked from several
// packs can move together; the counts do not depend on the source and need no refresh.
void Presenter::changeMoveFromPack(InfoPtr const& pack)
{
    if (!pack || pack == m_source || pack == m_destination)
        return;
    if (m_source) {
        m_sourcePositions[m_source] = m_view->scrollPosition(false);
        m_view->updatePack(m_source, true, true);
    }
    m_source = pack;
    m_view->updatePack(m_source, false, true);
    m_view->selectPack(m_source, false);
    showEffects(false);
    // The pack on show has no saved entry; one is written when it is left. Leaving A at 120 for B
    // and coming back opens A at 120, while a pack not shown before opens at 0.
    int position = 0;
    if (auto const saved = m_sourcePositions.find(m_source); saved != m_sourcePositions.end()) {
        position = saved->second;
        m_sourcePositions.erase(saved);
    }
    m_view->setScrollPosition(position, false);
}

void Presenter::changeMoveToPack(InfoPtr const& pack)
{
    // "All Effects" is no pack an effect can be put into.
    if (!pack || isAllEffects(pack) || pack == m_source || pack == m_destination)
        return;
    if (m_destination) {
        m_destinationPositions[m_destination] = m_view->scrollPosition(true);
        m_view->updatePack(m_destination, true, false);
    }
    m_destination = pack;
    m_view->updatePack(m_destination, false, false);
    m_view->selectPack(m_destination, true);
    showEffects(true);
    // A new destination changes what can move: selected effects already in it drop out of the
    // count, and those in the former one come in.
    refreshCounts();
    int position = 0;
    if (auto const saved = m_destinationPositions.find(m_destination); saved != m_destinationPositions.end()) {
        position = saved->second;
        m_destinationPositions.erase(saved);
    }
    m_view->setScrollPosition(position, true);
}

void Presenter::changeMoveFromToAllEffects()
{
    changeMoveFromPack(m_allEffects);
}

void Presenter::changeMoveToByID(int packId)
{
    if (!m_manager)
        return;
    if (InfoPtr const pack = m_manager->packInfoCollector()->infoFromPackID(packId))
        changeMoveToPack(pack);
}

void Presenter::onEffectActivated(ItemPtr const& item)
{
    if (!item || !item->effectInfo())
        return;
    // A click toggles: erase returns 1 for an item that was selected, and only an item that was
    // not goes on to select.
    if (m_selection.erase(item)) {
        m_view->removeSelectedEffect(item);
        refreshCounts();
        return;
    }
    select(item);
}

void Presenter::select(ItemPtr const& item)
{
    // The insert fails for an item already selected, so the view is asked for one mark only.
    if (!item || !item->effectInfo() || !m_selection.insert(item).second)
        return;
    m_view->addSelectedEffect(item);
    refreshCounts();
}

void Presenter::unselect(ItemPtr const& item)
{
    if (!m_selection.erase(item))
        return;
    m_view->removeSelectedEffect(item);
    refreshCounts();
}

bool Presenter::isSelected(ItemPtr const& item) const
{
    return m_selection.count(item) > 0;
}

std::set<ItemPtr> const& Presenter::selection() const
{
    return m_selection;
}

void Presenter::onSelectedChanged()
{
    refreshCounts();
}

int Presenter::countAvailableToMove() const
{
    if (!m_destination)
        return 0;
    int const target = m_destination->packID();
    return int(std::count_if(m_selection.begin(), m_selection.end(),
                             [target](ItemPtr const& item) { return packIdOf(item) != target; }));
}

void Presenter::refreshCounts()
{
    // Without a destination nothing can move, so nothing is counted either.
    m_view->setSelectedCount(m_destination ? int(m_selection.size()) : 0);
    // With five effects selected, two of them already in the destination, the counts are 5 and 3.
    // Once all five are there the movable count is 0 and the bar hides, though the selection
    // stays.
    int const movable = countAvailableToMove();
    m_view->setMovableCount(movable);
    m_view->setMoveBarVisible(movable > 0);
}

void Presenter::moveSelectedEffects()
{
    if (!m_destination || !m_manager)
        return;
    int const target = m_destination->packID();
    // The hashes are gathered before the manager is called, because a report from its collectors
    // can reach unselect and change m_selection, which must not happen while the loop walks it. If
    // every selected effect is already in the destination, nothing is sent and the selection
    // stays.
    QList<core::video::effects::EffectHash> hashes;
    for (ItemPtr const& item : m_selection)
        if (packIdOf(item) != target)
            hashes << item->effectInfo()->hash();
    if (hashes.isEmpty())
        return;
    m_manager->setEffectPack(hashes, target);
    // The grids follow the catalogue's reports of the effects it did move; one it refused stays where it is.
    m_selection.clear();
    m_view->setSelectedEffects(m_selection);
    refreshCounts();
}

void Presenter::changeFavourite(ItemPtr const& item, bool favourite)
{
    if (m_manager && item && item->type() == ItemType::Effect && item->effectInfo())
        m_manager->setFavoriteState(item->effectInfo()->hash(), favourite);
}

void Presenter::changeEffectName(ItemPtr const& item, QString const& name)
{
    if (m_manager && item && item->effectInfo())
        m_manager->renameEffect(item->effectInfo()->hash(), name);
}

// Only asks the manager; the rows in both boxes change when pinnedChanged comes back. "All
// Effects" is named by its embedded-pack value, as the one made by this page has just the id -1.
void Presenter::changePackPinned(InfoPtr const& pack, bool pinned)
{
    if (!m_manager || !pack)
        return;
    if (isAllEffects(pack)) {
        if (pinned)
            m_manager->pinEffectPack(core::facade::EmbeddedEffectPack::AllEffects);
        else
            m_manager->unpinEffectPack(core::facade::EmbeddedEffectPack::AllEffects);
        return;
    }
    if (pinned)
        m_manager->pinEffectPack(pack->packID());
    else
        m_manager->unpinEffectPack(pack->packID());
}

std::vector<ItemPtr> Presenter::collectEffects(InfoPtr const& pack) const
{
    std::vector<ItemPtr> items;
    if (!pack || !m_manager)
        return items;
    std::vector<ItemPtr> const all = m_manager->effectItemCollector()->effectItems();
    if (isAllEffects(pack))
        items = all;
    else
        std::copy_if(all.begin(), all.end(), std::back_inserter(items),
                     [this, &pack](ItemPtr const& item) { return shows(pack, item); });
    // The order is made here, so filling a grid again is what puts an added or renamed effect in
    // its place.
    tools::effects::sortItemsVector(items);
    return items;
}

// Both columns can show the same item, as with "All Effects" for the source and the item's own
// pack for the destination, so each is tested by itself.
void Presenter::onEffectAdded(ItemPtr const& item)
{
    if (shows(m_source, item))
        showEffects(false);
    if (shows(m_destination, item))
        showEffects(true);
}

// A removed effect must also leave the selection, or it would stay in the counts and go into the
// next move.
void Presenter::onEffectRemoved(ItemPtr const& item)
{
    m_view->removeEffect(item, false);
    m_view->removeEffect(item, true);
    unselect(item);
}

// With source pack 3 and destination pack 7, an effect going from 3 to 7 is put at the front of
// the destination grid and taken out of the source grid. It takes its sorted place when the grid
// is next filled.
void Presenter::onEffectPackChanged(ItemPtr const& item, int oldPackId, int newPackId)
{
    if (m_destination) {
        int const target = m_destination->packID();
        if (newPackId == target)
            m_view->insertEffect(item, 0, true);
        else if (oldPackId == target)
            m_view->removeEffect(item, true);
    }
    if (isSelected(item))
        refreshCounts();
    // "All Effects" keeps every effect wherever it goes.
    if (m_source && !isAllEffects(m_source)) {
        int const source = m_source->packID();
        if (newPackId == source)
            m_view->insertEffect(item, 0, false);
        else if (oldPackId == source)
            m_view->removeEffect(item, false);
    }
}

void Presenter::onEffectNameChanged(ItemPtr const& item)
{
    // Filled again, the renamed effect takes its place in the name order.
    if (shows(m_source, item))
        showEffects(false);
    if (shows(m_destination, item))
        showEffects(true);
}

void Presenter::onEffectPackPinnedChanged(InfoPtr const& pack)
{
    if (!pack)
        return;
    m_view->setPackPinned(pack, pack->isPinned(), false);
    m_view->setPackPinned(pack, pack->isPinned(), true);
}

// Serves added and renamed packs alike, so the pack itself is not looked at: the lists are filled
// whole, which also restores the current rows.
void Presenter::onEffectPackAdded(InfoPtr const&)
{
    fillPackLists();
}

void Presenter::onEffectPackRemoved(InfoPtr const& pack)
{
    if (!pack)
        return;
    m_sourcePositions.erase(pack);
    m_destinationPositions.erase(pack);
    bool const wasSource = pack == m_source;
    if (pack == m_destination) {
        // Nothing can move into a pack that is gone: the destination column is left empty until another is chosen.
        m_destination.reset();
        m_view->setEffects({}, true);
        refreshCounts();
    }
    // Unset before the lists are filled, so the removed pack is not selected again, and before the
    // switch to "All Effects", which would otherwise save a scroll position for it.
    if (wasSource)
        m_source.reset();
    fillPackLists();
    if (wasSource)
        changeMoveFromToAllEffects();
}

} // namespace ui::dialogs::move_effects

#include "moc_presenter.cpp"
