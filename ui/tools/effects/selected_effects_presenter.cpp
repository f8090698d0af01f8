/*
 * Turns the instances collected by the effect manager into rows for the view, in one of two modes.
 * By z-order the rows are the flat stack, top first; otherwise the instances are gathered per pack
 * in m_groups and sorted by name. User actions go to the manager, and the rows change when its
 * collectors report back, except for folding, which is set on the group directly. Small changes
 * within a group travel through the group's own signals, and onInstancesChanged is called when the
 * top-level rows themselves change. Thumbnails are requested separately, after the rows exist.
 */
#include "ui/tools/effects/selected_effects_presenter.h"

#include "ui/settings/effects_settings.h"
#include "ui/tools/effects/effect_manager.h"
#include "ui/tools/effects/effect_pack_model.h"
#include "ui/tools/effects/i_selected_effects_view.h"
#include "ui/tools/effects/thumbnail_dispenser.h"

#include <algorithm>

namespace ui::tools::effects {

namespace {

// Covers null, type and info in one test, so code behind it may use info() without further checks.
bool isInstance(InstanceItemPtr const& item)
{
    return item && item->type() == InstanceItem::Instance && item->info();
}

bool isGroup(InstanceItemPtr const& item)
{
    return item && item->type() == InstanceItem::Group && item->group();
}

// Whether any of the items is shown; other types count as hidden.
bool anyEnabled(std::vector<InstanceItemPtr> const& items)
{
    // An empty list counts as hidden, so showHideAllInstances then asks for everything to be
    // shown.
    return std::any_of(items.begin(), items.end(), [](InstanceItemPtr const& item) {
        if (isInstance(item))
            return item->info()->isEnabled();
        if (isGroup(item))
            return item->group()->isEnabled();
        return false;
    });
}

// Stable: equal names keep their order.
void sortByName(std::vector<InstanceItemPtr>& items)
{
    std::stable_sort(items.begin(), items.end(), [](InstanceItemPtr const& a, InstanceItemPtr const& b) {
        return QString::localeAwareCompare(a->name(), b->name()) < 0;
    });
}

// The instance must have passed isInstance. Instances without an effect share the key -1 and so
// end up in one group.
int packOf(InstanceItemPtr const& instance)
{
    std::shared_ptr<EffectInfo> const effect = instance->info()->effectInfo();
    return effect ? effect->packID() : -1;
}

void updateGroup(InstanceGroup& group, std::vector<InstanceItemPtr> items)
{
    // The state is worked out before the items are moved away; the other way round it would be
    // read from an emptied vector.
    group.setEnabled(anyEnabled(items));
    group.setItems(std::move(items));
}

// A group with two or more instances and a name is one row; any other stands flat among the rows.
bool showsAsRow(InstanceGroup const& group)
{
    return group.itemCount() >= 2 && !group.name().isEmpty();
}

} // namespace

SelectedEffectsPresenter::SelectedEffectsPresenter(ISelectedEffectsView* view, EffectManager* manager)
    : m_view(view), m_manager(manager)
{
    // Qt needs these types registered to carry them as arguments of queued signals, as with the
    // pack's nameChanged in init.
    qRegisterMetaType<pack::InfoPtr>();
    qRegisterMetaType<InstanceItemPtr>();
    qRegisterMetaType<ItemPtr>();
}

SelectedEffectsPresenter::~SelectedEffectsPresenter() = default;

void SelectedEffectsPresenter::init()
{
    if (InstanceInfoCollector* const instances = m_manager->instanceInfoCollector()) {
        connect(instances, &InstanceInfoCollector::resetted, this, &SelectedEffectsPresenter::onInstancesResetted);
        connect(instances, &InstanceInfoCollector::added, this, &SelectedEffectsPresenter::onInstanceAdded);
        connect(instances, &InstanceInfoCollector::removed, this, &SelectedEffectsPresenter::onInstanceRemoved);
        connect(instances, &InstanceInfoCollector::reordered, this, &SelectedEffectsPresenter::onInstancesChanged);
        connect(instances, &InstanceInfoCollector::enbaledChanged, this,
                &SelectedEffectsPresenter::onInstanceEnabledChanged);
    }
    if (pack::InfoCollector* const packs = m_manager->packInfoCollector()) {
        // A name that appears or vanishes switches a group between one row and flat instances, and
        // a changed one can alter the sorting. Being queued, this runs after the direct connection
        // made in createGroup has put the new name on the group.
        connect(
            packs, &pack::InfoCollector::nameChanged, this,
            [this](pack::InfoPtr const& info) {
                if (info && m_groups.count(info->packID()))
                    onInstancesChanged();
            },
            Qt::QueuedConnection);
    }
    if (EffectItemCollector* const effects = m_manager->effectItemCollector()) {
        connect(effects, &EffectItemCollector::packOfEffectChanged, this,
                &SelectedEffectsPresenter::onEffectPackChanged);
        connect(effects, &EffectItemCollector::nameChanged, this, &SelectedEffectsPresenter::onEffectNameChanged);
    }
    // The mode has to be known before the first build, because onInstancesResetted chooses between
    // stack and groups by it.
    if (ui::settings::effects::Settings const* const settings = m_manager->settings())
        m_sortByZOrder = settings->sortByZOrder();
    // Rows can be dragged in z-order only; in the other mode their places follow from the names.
    m_view->setDragAndDropEnabled(m_sortByZOrder);
    onInstancesResetted();
}

void SelectedEffectsPresenter::menuRequested()
{
    m_view->showMenu(m_sortByZOrder);
}

void SelectedEffectsPresenter::saveAsPreset()
{
    m_manager->saveEffectsAsPreset();
}

bool SelectedEffectsPresenter::canSaveEffectAsPreset() const
{
    return m_manager->canSaveEffectAsPreset();
}

void SelectedEffectsPresenter::showHideAllInstances()
{
    std::list<InstanceItemPtr> const listed = m_manager->instanceInfoCollector()->instanceItems();
    // One shown instance is enough to hide them all: with one of three shown this passes false,
    // with none shown it passes true.
    m_manager->setVisibleAll(!anyEnabled(Items(listed.begin(), listed.end())));
}

void SelectedEffectsPresenter::removeAllInstances()
{
    m_manager->clearEffectStack();
}

bool SelectedEffectsPresenter::sortByZOrder() const
{
    return m_sortByZOrder;
}

void SelectedEffectsPresenter::setSortByZOrder(bool byZOrder)
{
    if (byZOrder == m_sortByZOrder)
        return;
    // Set before the rebuild, which reads it to decide whether groups are needed.
    m_sortByZOrder = byZOrder;
    m_view->setDragAndDropEnabled(byZOrder);
    onInstancesResetted();
    if (ui::settings::effects::Settings* const settings = m_manager->settings())
        settings->setSortByZOrder(byZOrder);
}

void SelectedEffectsPresenter::toggleFavourite(Items const& items)
{
    for (InstanceItemPtr const& item : items) {
        if (isGroup(item)) {
            toggleFavourite(item->group()->items());
        } else if (isInstance(item)) {
            std::shared_ptr<EffectInfo> const effect = item->info()->effectInfo();
            if (effect)
                m_manager->setFavoriteState(effect->hash(), !effect->isFavourite());
        }
    }
}

// A group hands the same value to its members. Its own state is not touched here but follows in
// onInstanceEnabledChanged.
void SelectedEffectsPresenter::setEnabled(Items const& items, bool enabled)
{
    for (InstanceItemPtr const& item : items) {
        if (isGroup(item))
            setEnabled(item->group()->items(), enabled);
        else if (isInstance(item))
            m_manager->setEffectItemVisible(item->info()->itemID(), enabled);
    }
}

void SelectedEffectsPresenter::removeInstances(Items const& items)
{
    for (InstanceItemPtr const& item : items) {
        if (isGroup(item))
            removeInstances(item->group()->items());
        else if (isInstance(item))
            m_manager->removeItemFromStack(item->info()->itemID());
    }
}

// Only instances can be moved, and only onto instances or past the end, so a group on either side
// leaves the stack as it is.
void SelectedEffectsPresenter::changeItemPosition(InstanceItemPtr const& moved, InstanceItemPtr const& target)
{
    if (!isInstance(moved) || (target && !isInstance(target)))
        return;
    if (!target) {
        // Rows show the stack reversed, so the place below the last row is position 0.
        m_manager->setItemPosInStack(moved->info()->itemID(), 0);
        return;
    }
    // Starts at 1 to name the place just after the target in the stack, which is above it in the
    // rows. With the stack A, B, C the rows read C, B, A, and a drop on B passes 2. A target that
    // is no longer in the stack moves nothing.
    int position = 1;
    for (InstanceItemPtr const& listed : m_manager->instanceInfoCollector()->instanceItems()) {
        if (listed == target) {
            m_manager->setItemPosInStack(moved->info()->itemID(), position);
            return;
        }
        ++position;
    }
}

void SelectedEffectsPresenter::expandGroup(InstanceItemPtr const& group)
{
    setGroupCollapsed(group, false);
}

void SelectedEffectsPresenter::collapseGroup(InstanceItemPtr const& group)
{
    setGroupCollapsed(group, true);
}

// The fold is stored under the group's ID, and createGroup reads it back by pack ID, so a group
// built anew can start as it was left.
void SelectedEffectsPresenter::setGroupCollapsed(InstanceItemPtr const& group, bool collapsed)
{
    if (!isGroup(group))
        return;
    // A stack without settings of its own folds the group for now and keeps nothing.
    if (ui::settings::effects::StackSettings* const stack = m_manager->stackSettings())
        stack->setGroupCollasped(group->group()->ID(), collapsed);
    group->group()->setCollapsed(collapsed);
}

// Drops the stored fold along with the group. The erase may release the last reference to the
// group, so a caller that still uses it must hold its item. The ID is taken by value, as it may
// come from the entry being erased.
void SelectedEffectsPresenter::forgetGroup(int packId)
{
    if (ui::settings::effects::StackSettings* const stack = m_manager->stackSettings())
        stack->removeGroup(packId);
    m_groups.erase(packId);
}

void SelectedEffectsPresenter::requestThumbnail(InstanceItemPtr const& item)
{
    if (!isInstance(item))
        return;
    ThumbnailDispenser* const dispenser = m_manager->thumbnailDispenser();
    std::shared_ptr<EffectInfo> const effect = item->info()->effectInfo();
    if (!dispenser || !effect)
        return;
    std::shared_ptr<ThumbnailFuture> const future =
        dispenser->request(effect->hash(), m_view->thumbnailSize(item), Qt::KeepAspectRatioByExpanding);
    if (!future)
        return;
    // The report is queued: by the time it runs the rows may have been rebuilt and the future let go, so it looks
    // the future up again instead of holding a bare pointer to it.
    std::weak_ptr<ThumbnailFuture> const weak = future;
    connect(
        future.get(), &ThumbnailFuture::finished, this,
        [this, item, weak] {
            if (std::shared_ptr<ThumbnailFuture> const done = weak.lock())
                m_view->changeInstanceThumbnail(item, done->result());
        },
        Qt::QueuedConnection);
    // A null picture means the result is still to come, so the map keeps the future alive until
    // its report can lock it. A picture that is already there is shown at once and its future is
    // not kept.
    if (future->result().isNull())
        m_pendingThumbnails[item] = future;
    else
        m_view->changeInstanceThumbnail(item, future->result());
}

// Rebuilds the top-level rows from the present state without changing groups or requesting
// pictures, so callers must update m_groups first and request pictures for new rows afterwards.
void SelectedEffectsPresenter::onInstancesChanged()
{
    Items rows;
    if (m_sortByZOrder) {
        std::list<InstanceItemPtr> const listed = m_manager->instanceInfoCollector()->instanceItems();
        // The last item of the stack becomes the top row; changeItemPosition relies on this
        // reversal.
        rows.assign(listed.rbegin(), listed.rend());
    } else {
        // A named pack with three instances adds one row, a pack with one instance adds that
        // instance, and an unnamed pack with two adds both, which makes four rows. They are then
        // sorted together, so flat instances can stand between groups.
        for (auto const& [packId, group] : m_groups) {
            if (showsAsRow(*group->group())) {
                rows.push_back(group);
            } else {
                for (InstanceItemPtr const& instance : group->group()->items())
                    rows.push_back(instance);
            }
        }
        sortByName(rows);
    }
    m_view->changeViewedInstances(rows);
    m_view->setMenuButtonVisible(!rows.empty());
}

void SelectedEffectsPresenter::onInstancesResetted()
{
    if (m_sortByZOrder)
        m_groups.clear();
    else
        resetGroups();
    // The rows come first, so that a picture that is ready at once finds its row. The old futures
    // are let go before the new requests, since clearing later would drop the new ones as well.
    onInstancesChanged();
    m_pendingThumbnails.clear();
    InstanceInfoCollector* const instances = m_manager->instanceInfoCollector();
    for (InstanceItemPtr const& instance : instances->instanceItems())
        requestThumbnail(instance);
    m_view->setInstanceCount(instances->count());
}

void SelectedEffectsPresenter::resetGroups()
{
    // Clears only the groups, not the folds stored in the stack's settings, so the new groups can
    // pick them up again.
    m_groups.clear();
    for (InstanceItemPtr const& instance : m_manager->instanceInfoCollector()->instanceItems()) {
        if (isInstance(instance))
            appendToGroup({instance});
    }
}

// The first instance decides the group for all, so the instances must belong to one pack. Returns
// whether the group had to be made; an empty list has no first instance and gives false.
bool SelectedEffectsPresenter::appendToGroup(Items const& instances)
{
    if (instances.empty())
        return false;
    int const packId = packOf(instances.front());
    bool made = false;
    auto found = m_groups.find(packId);
    if (found == m_groups.end()) {
        found = m_groups.emplace(packId, createGroup(packId)).first;
        made = true;
    }
    InstanceGroup& group = *found->second->group();
    // Sorted in a copy, so the group receives its finished list in a single update.
    Items items = group.items();
    items.insert(items.end(), instances.begin(), instances.end());
    sortByName(items);
    updateGroup(group, std::move(items));
    return made;
}

InstanceItemPtr SelectedEffectsPresenter::createGroup(int packId)
{
    auto const group = std::make_shared<InstanceGroup>(packId);
    auto const item = std::make_shared<InstanceItem>(group);
    pack::InfoCollector* const packs = m_manager->packInfoCollector();
    pack::InfoPtr const info = packs ? packs->infoFromPackID(packId) : nullptr;
    if (info) {
        // The lambda takes a bare pointer, as a shared one would let the connection keep its own
        // group alive. The group is also the context object, so the connection ends before the
        // pointer goes stale.
        InstanceGroup* const raw = group.get();
        connect(info.get(), &pack::Info::nameChanged, raw, [raw, info] { raw->setName(info->name()); });
        group->setName(info->name());
    }
    // Without settings of the stack every group starts unfolded.
    ui::settings::effects::StackSettings const* const stack = m_manager->stackSettings();
    group->setCollapsed(stack && stack->isGroupCollapsed(packId));
    return item;
}

void SelectedEffectsPresenter::onInstanceAdded(InstanceItemPtr const& instance)
{
    if (!isInstance(instance))
        return;
    InstanceInfoCollector* const instances = m_manager->instanceInfoCollector();
    if (m_sortByZOrder) {
        onInstancesChanged();
        requestThumbnail(instance);
        m_view->setInstanceCount(instances->count());
        return;
    }
    appendToGroup({instance});
    // The lookup cannot miss, because appendToGroup has just found or made this group.
    InstanceGroup const& group = *m_groups.at(packOf(instance))->group();
    std::int64_t const count = group.itemCount();
    // The first instance adds a flat row, and an unnamed group stays flat at any size, so the
    // top-level rows change. From the third instance on, a named group keeps its row and its
    // nested list follows through itemsChanged.
    if (count == 1 || (count > 2 && group.name().isEmpty())) {
        onInstancesChanged();
    } else if (count == 2) {
        // With the second instance a named group turns from a flat row into a section. The first
        // instance then gets a new row in the nested list, so its picture is requested again too.
        onInstancesChanged();
        for (InstanceItemPtr const& member : group.items())
            requestThumbnail(member);
    }
    requestThumbnail(instance);
    m_view->setInstanceCount(instances->count());
}

void SelectedEffectsPresenter::onInstanceRemoved(InstanceItemPtr const& instance)
{
    // Letting the future go first keeps a late report from bringing a picture for an instance that
    // has left, unless something else still holds the future.
    m_pendingThumbnails.erase(instance);
    InstanceInfoCollector* const instances = m_manager->instanceInfoCollector();
    if (m_sortByZOrder) {
        onInstancesChanged();
        m_view->setInstanceCount(instances->count());
        return;
    }
    for (auto const& entry : m_groups) {
        // The ID and the item are copied because forgetGroup erases the map entry that the loop
        // variable refers to. For the same reason the loop must end after the match.
        int const packId = entry.first;
        InstanceItemPtr const groupItem = entry.second;
        InstanceGroup& group = *groupItem->group();
        Items items = group.items();
        auto const found = std::find(items.begin(), items.end(), instance);
        if (found == items.end())
            continue;
        items.erase(found);
        if (items.empty()) {
            forgetGroup(packId);
            onInstancesChanged();
        } else {
            bool const single = items.size() == 1;
            // Taken before the items are moved into the group.
            InstanceItemPtr const left = items.front();
            updateGroup(group, std::move(items));
            // Going from three to two in a named group leaves its section in place. Going from two
            // to one turns it back into a flat row, which is a new widget and needs its picture
            // again.
            if (single) {
                onInstancesChanged();
                requestThumbnail(left);
            } else if (group.name().isEmpty()) {
                onInstancesChanged();
            }
        }
        break;
    }
    m_view->setInstanceCount(instances->count());
}

void SelectedEffectsPresenter::onInstanceEnabledChanged(InstanceItemPtr const& instance)
{
    if (m_sortByZOrder || !isInstance(instance))
        return;
    auto const found = m_groups.find(packOf(instance));
    // The group stays shown while at least one member is: hiding one of three shown members
    // changes nothing, hiding the last one hides the group. The instance's own row listens to its
    // info and needs no help here.
    if (found != m_groups.end())
        found->second->group()->setEnabled(anyEnabled(found->second->group()->items()));
}

void SelectedEffectsPresenter::onEffectPackChanged(ItemPtr const& effect, int oldID, int newID)
{
    if (m_sortByZOrder || !effect)
        return;
    auto const oldFound = m_groups.find(oldID);
    if (oldFound == m_groups.end())
        return;
    // Holds the group item, so that oldGroup stays valid after forgetGroup has erased it from the
    // map.
    InstanceItemPtr const oldGroupItem = oldFound->second;
    InstanceGroup& oldGroup = *oldGroupItem->group();
    std::shared_ptr<EffectInfo> const info = effect->effectInfo();
    Items moved;
    Items remaining;
    for (InstanceItemPtr const& item : oldGroup.items()) {
        // One effect can have several instances in the stack; all that share its info move
        // together.
        if (isInstance(item) && item->info()->effectInfo() == info)
            moved.push_back(item);
        else
            remaining.push_back(item);
    }
    bool const dropped = remaining.empty();
    if (dropped)
        forgetGroup(oldID);
    if (moved.empty())
        return;
    bool rebuild = dropped;
    if (!dropped) {
        // A group left with one instance becomes flat, and an unnamed one already is, so in both
        // cases the top-level rows change.
        rebuild = rebuild || remaining.size() == 1 || oldGroup.name().isEmpty();
        updateGroup(oldGroup, remaining);
    }
    auto newFound = m_groups.find(newID);
    if (newFound == m_groups.end()) {
        newFound = m_groups.emplace(newID, createGroup(newID)).first;
        rebuild = true;
    } else {
        InstanceGroup const& group = *newFound->second->group();
        // Must be read before the moved instances are added: a count of 1 means a flat row that is
        // about to become a section. If a named group goes from two to three and the old named one
        // keeps two, no rebuild is needed.
        rebuild = rebuild || group.itemCount() == 1 || group.name().isEmpty();
    }
    InstanceGroup& newGroup = *newFound->second->group();
    Items items = newGroup.items();
    items.insert(items.end(), moved.begin(), moved.end());
    sortByName(items);
    updateGroup(newGroup, items);
    if (rebuild)
        onInstancesChanged();
    // A dropped group was not updated and still lists the moved instances, which the loop over the
    // new group covers.
    if (!dropped) {
        for (InstanceItemPtr const& item : oldGroup.items())
            requestThumbnail(item);
    }
    for (InstanceItemPtr const& item : newGroup.items())
        requestThumbnail(item);
}

void SelectedEffectsPresenter::onEffectNameChanged(ItemPtr const& effect)
{
    if (m_sortByZOrder || !effect || !effect->effectInfo())
        return;
    auto const found = m_groups.find(effect->effectInfo()->packID());
    if (found == m_groups.end())
        return;
    InstanceGroup& group = *found->second->group();
    // A lone instance stands among the top-level rows, so its new name can change their order
    // rather than the order inside the group.
    if (group.itemCount() == 1) {
        onInstancesChanged();
        return;
    }
    Items items = group.items();
    sortByName(items);
    // Only the order changes, so the shown state need not be worked out again. A named group's
    // nested list follows by itself, while an unnamed group's members are top-level rows and need
    // the rebuild.
    group.setItems(std::move(items));
    if (group.name().isEmpty())
        onInstancesChanged();
}

} // namespace ui::tools::effects

#include "moc_selected_effects_presenter.cpp"
