/*
 * Keeps a list of items in step with one object's effect stack. setEffectStack binds an object and
 * rebuilds the list in whole; from then on each catalogue signal reaches a handler of Impl, which
 * ignores other objects, changes the mirror and then emits the collector's own signal. Additions
 * and moves read the stack again, so the order comes from the stack and not from the reported
 * positions. The info, group and item classes are the records handed out, held by shared pointers,
 * so a receiver may keep one after the mirror has dropped it.
 */
#include "ui/tools/effects/effect_instance_model.h"

#include "core/facade/effect_catalog.h"
#include "core/facade/facades.h"
#include "ui/tools/effects/effect_item_model.h"

#include <algorithm>
#include <map>

namespace ui::tools::effects {

using core::facade::EffectInstance;
using core::video::effects::EffectHash;

InstanceInfo::InstanceInfo(int itemID, std::shared_ptr<EffectInfo> const& effectInfo)
    : m_itemID(itemID), m_effectInfo(effectInfo)
{}

InstanceInfo::~InstanceInfo() = default;

int InstanceInfo::itemID() const
{
    return m_itemID;
}

std::shared_ptr<EffectInfo> InstanceInfo::effectInfo() const
{
    return m_effectInfo;
}

bool InstanceInfo::isEnabled() const
{
    return m_enabled;
}

void InstanceInfo::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
}

InstanceGroup::InstanceGroup(int id) : m_id(id) {}

InstanceGroup::~InstanceGroup() = default;

int InstanceGroup::ID() const
{
    return m_id;
}

bool InstanceGroup::isCollapsed() const
{
    return m_collapsed;
}

bool InstanceGroup::isEnabled() const
{
    return m_enabled;
}

QString InstanceGroup::name() const
{
    return m_name;
}

void InstanceGroup::setCollapsed(bool collapsed)
{
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    emit collapsedChanged();
}

void InstanceGroup::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
}

void InstanceGroup::setName(QString const& name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

void InstanceGroup::setItems(std::vector<std::shared_ptr<InstanceItem>> items)
{
    m_items = std::move(items);
    emit itemsChanged();
}

std::vector<std::shared_ptr<InstanceItem>> InstanceGroup::items() const
{
    return m_items;
}

std::int64_t InstanceGroup::itemCount() const
{
    return static_cast<std::int64_t>(m_items.size());
}

// The constructor chosen fixes the type for good, and just the matching pointer can be set. With a
// null argument both pointers stay null and name() is empty.
InstanceItem::InstanceItem(std::shared_ptr<InstanceInfo> const& info) : m_type(Instance), m_info(info) {}

InstanceItem::InstanceItem(std::shared_ptr<InstanceGroup> const& group) : m_type(Group), m_group(group) {}

InstanceItem::~InstanceItem() = default;

int InstanceItem::type() const
{
    return m_type;
}

std::shared_ptr<InstanceInfo> InstanceItem::info() const
{
    return m_info;
}

std::shared_ptr<InstanceGroup> InstanceItem::group() const
{
    return m_group;
}

QString InstanceItem::name() const
{
    if (m_info) {
        std::shared_ptr<EffectInfo> const effect = m_info->effectInfo();
        return effect ? effect->name() : QString();
    }
    return m_group ? m_group->name() : QString();
}

// Holds the mirror and the handlers that update it. The mirror contains only items from make(), so
// each has a non-null info, which find() and followOrder() dereference unchecked. An objectId of 0
// means unbound and goes with an empty mirror.
class InstanceInfoCollector::Impl
{
public:
    Impl(InstanceInfoCollector& owner, core::facade::Facades* facades, EffectItemCollector* collector)
        : owner(owner), facades(facades), collector(collector)
    {}

    // Gives an empty list without facades or without a binding, so callers need no check of their
    // own.
    QList<EffectInstance> stack() const
    {
        return facades && objectId > 0 ? facades->effectCatalog().instances(objectId) : QList<EffectInstance>();
    }

    // The mirror's item for a stack entry; null when the catalogue does not hold its effect.
    InstanceItemPtr make(EffectInstance const& instance) const
    {
        ItemPtr const item =
            collector && !instance.hash.isZero() ? collector->itemFromEffectHash(instance.hash) : nullptr;
        std::shared_ptr<EffectInfo> const effect = item ? item->effectInfo() : nullptr;
        if (!effect)
            return nullptr;
        // A new info starts disabled; the state is copied before the item is handed out, so no
        // receiver sees the interim value.
        auto info = std::make_shared<InstanceInfo>(instance.id, effect);
        info->setEnabled(instance.enabled);
        return std::make_shared<InstanceItem>(info);
    }

    std::list<InstanceItemPtr>::iterator find(int itemID)
    {
        return std::find_if(mirror.begin(), mirror.end(),
                            [itemID](InstanceItemPtr const& item) { return item->info()->itemID() == itemID; });
    }

    // Puts the mirror in the stack's order by item ID. An item the stack no longer holds (its removal is still on
    // its way) stays right after the item it followed.
    void followOrder(QList<EffectInstance> const& entries)
    {
        // Example: the mirror holds IDs 1, 2, 3 and the stack is now 3, 1. ID 1 gets key 1, ID 2
        // is not found and takes over key 1, ID 3 gets key 0; sorted, the mirror reads 3, 1, 2.
        // Unknown items at the very front get -1 and stay first.
        std::map<int, int> place;
        for (int index = 0; index < entries.size(); ++index)
            place.emplace(entries.at(index).id, index);
        std::vector<std::pair<int, InstanceItemPtr>> keyed;
        int last = -1;
        for (InstanceItemPtr const& item : mirror) {
            auto const found = place.find(item->info()->itemID());
            if (found != place.end())
                last = found->second;
            keyed.emplace_back(last, item);
        }
        // Has to be stable: an item missing from the stack shares its key with the one before it,
        // and an unstable sort could swap them.
        std::stable_sort(keyed.begin(), keyed.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
        mirror.clear();
        for (auto& [key, item] : keyed)
            mirror.push_back(std::move(item));
    }

    // Makes new items even for IDs already mirrored, so items handed out earlier get no further
    // updates. It emits nothing; the caller does that.
    void rebuild()
    {
        mirror.clear();
        for (EffectInstance const& instance : stack())
            if (InstanceItemPtr const item = make(instance))
                mirror.push_back(item);
    }

    void onAdded(int object, int itemID)
    {
        // A queued report can arrive after a rebuild that already took in the entry; the find()
        // check keeps it from being listed twice.
        if (object != objectId || objectId <= 0 || find(itemID) != mirror.end())
            return;
        QList<EffectInstance> const entries = stack();
        auto const entry = std::find_if(entries.begin(), entries.end(),
                                        [itemID](EffectInstance const& instance) { return instance.id == itemID; });
        // The entry may have left the stack again before this report arrived. Nothing is added
        // then, and the removal report will find nothing to remove.
        if (entry == entries.end())
            return;
        InstanceItemPtr const item = make(*entry);
        if (!item)
            return;
        // Appended first, then moved into place: with mirror 5, 7 and stack 5, 9, 7, adding 9
        // gives 5, 7, 9 with keys 0, 2, 1, which sorts to 5, 9, 7. The signal comes last, so a
        // slot reading instanceItems() sees the final order.
        mirror.push_back(item);
        followOrder(entries);
        emit owner.added(item);
    }

    void onRemoved(int object, int itemID)
    {
        if (object != objectId || objectId <= 0)
            return;
        auto const found = find(itemID);
        if (found == mirror.end())
            return;
        // This copy keeps the item alive for the signal once erase has dropped the list's
        // reference.
        InstanceItemPtr const item = *found;
        mirror.erase(found);
        emit owner.removed(item);
    }

    void onEnabled(int object, int itemID, bool enabled)
    {
        if (object != objectId || objectId <= 0)
            return;
        auto const found = find(itemID);
        if (found == mirror.end())
            return;
        InstanceItemPtr const item = *found;
        // The info emits enabledChanged just on a real change; the collector's signal below goes
        // out for each report on a mirrored item.
        item->info()->setEnabled(enabled);
        emit owner.enbaledChanged(item);
    }

    void onMoved(int object, int itemID, int position)
    {
        // The position is only checked for being negative; the new order is read from the stack,
        // which may have moved on since the report.
        if (object != objectId || objectId <= 0 || position < 0 || find(itemID) == mirror.end())
            return;
        followOrder(stack());
        emit owner.reordered();
    }

    void onGone(int object)
    {
        if (object != objectId || objectId <= 0)
            return;
        // Unbound before the signal, so a slot may bind again at once, even to the same ID,
        // without setEffectStack taking it for no change.
        objectId = 0;
        mirror.clear();
        emit owner.resetted();
    }

    InstanceInfoCollector& owner;
    // Neither pointer is owned; both are used again on later reports and must stay valid as long
    // as the collector is in use.
    core::facade::Facades* const facades;
    EffectItemCollector* const collector;
    int objectId = 0;
    std::list<InstanceItemPtr> mirror;
};

InstanceInfoCollector::InstanceInfoCollector(core::facade::Facades* facades, EffectItemCollector* collector,
                                             QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(*this, facades, collector))
{
    qRegisterMetaType<InstanceItemPtr>();
    core::video::effects::registerEffectHashMetaTypes();
    if (!facades)
        return;
    using core::facade::EffectCatalog;
    // The connections below have the collector as their context object, so they end with it and
    // the lambdas cannot run on a destroyed one.
    EffectCatalog* const catalog = &facades->effectCatalog();
    // The facade reports queued already, and only for the stacks it was asked about.
    connect(catalog, &EffectCatalog::instanceAdded, this,
            [this](int object, int itemID, int, EffectHash const&) { d->onAdded(object, itemID); });
    connect(catalog, &EffectCatalog::instanceRemoved, this,
            [this](int object, int itemID, EffectHash const&) { d->onRemoved(object, itemID); });
    connect(catalog, &EffectCatalog::instanceEnabled, this,
            [this](int object, int itemID, bool enabled) { d->onEnabled(object, itemID, enabled); });
    connect(catalog, &EffectCatalog::instanceMoved, this,
            [this](int object, int itemID, int position) { d->onMoved(object, itemID, position); });
    connect(catalog, &EffectCatalog::stackGone, this, [this](int object) { d->onGone(object); });
}

InstanceInfoCollector::~InstanceInfoCollector() = default;

void InstanceInfoCollector::setEffectStack(int objectId)
{
    // Negative IDs count as 0, so passing -3 to an unbound collector returns below without a
    // signal.
    objectId = std::max(objectId, 0);
    if (objectId == d->objectId)
        return;
    // Set before the rebuild, because stack() reads it.
    d->objectId = objectId;
    d->rebuild();
    emit resetted();
}

int InstanceInfoCollector::effectStack() const
{
    return d->objectId;
}

std::list<InstanceItemPtr> InstanceInfoCollector::instanceItems() const
{
    // Returns a copy of the list, so a caller can walk it while reports change the mirror; the
    // items themselves are shared.
    return d->mirror;
}

int InstanceInfoCollector::count() const
{
    return static_cast<int>(d->mirror.size());
}

} // namespace ui::tools::effects

#include "moc_effect_instance_model.cpp"
