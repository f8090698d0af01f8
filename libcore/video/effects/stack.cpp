/*
 * An ordered list of effect occurrences is kept here, drawn from first to last, so the last item
 * lies on top and is the first to be offered the mouse. Inserting an item stores it at once and
 * asks the factory for its effect, which is attached later when the factory's signal arrives;
 * until then the item is listed but neither drawn nor hit. Every change to the list, the enabled
 * ids or an effect publishes a new snapshot, the only view of the list that drawing uses. The
 * settings keep the ordered object ids of the items, and under each item its hash, enabled flag
 * and configuration.
 */
#include "libcore/video/effects/stack.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/metrics/action.h"
#include "libcore/misc/cursor.h"
#include "libcore/misc/files.h"
#include "libcore/misc/storage_location.h"
#include "libcore/settings/types/effect_info.h"
#include "libcore/video/effects/abstract_effect.h"
#include "libcore/video/effects/dependency_resolver.h"
#include "libcore/video/effects/explorer.h"
#include "libcore/video/effects/group_effect_file.h"
#include "libcore/video/effects/instantiator.h"
#include "libcore/video/interfaces/i_core.h"

#include <QDate>
#include <QSet>
#include <QSize>
#include <QTextStream>

#include <atomic>
#include <exception>
#include <mutex>
#include <stdexcept>

namespace core::video::effects {

IStack::~IStack() = default;

namespace {

constexpr vz::log::Channel moduleName = vz::log::Channel::Effects;
QString const instancesKey = QStringLiteral("effect_insts");
QString const visibleKey = QStringLiteral("visible");
QString const hashKey = QStringLiteral("effect_hash");
QString const enabledKey = QStringLiteral("enabled");
QString const configKey = QStringLiteral("effect_config");

// One occurrence of an effect in the stack. Every copy of an item (in the list, as the hovered or selected item,
// in a draw snapshot) shares this record, and with it the effect, the usage action and the settings object, so
// that settings written through any copy land in the stored item.
class ItemRecord : public AppSettingsObject
{
public:
    // Only the hash is read here. The stack reads the enabled flag and the configuration itself,
    // once the item has its place in the list.
    void loadFromSettings() override
    {
        QVariant const value = getValue(hashKey);
        hash = value.canConvert<EffectHash>() ? value.value<EffectHash>() : EffectHash();
    }

    // The stack writes the values itself; saving only makes sure the item has a settings object.
    bool saveToSettings(bool) override { return true; }

    // Binds the item to a settings object of its own when it has none yet.
    bool ensureStored() { return ID() >= 0 || save(false); }

    // The number callers know the item by during this run, -1 until it enters a list. It is not
    // ID(), which names the settings object and outlives the run.
    int id = -1;
    EffectHash hash;
    // Null while the build is under way, and for good when the factory gives a null effect, so
    // each use has to check it.
    QSharedPointer<AbstractEffect> effect;
    QSharedPointer<metrics::Action> usage;
    // The factory request whose result belongs to this item. It stays -1 for items that arrive
    // with a finished effect.
    int pendingRequest = -1;
    // The first failure of this item's draw is logged; the later ones would only repeat it every frame.
    std::atomic<bool> drawFailureLogged{false};
};

using Item = QSharedPointer<ItemRecord>;

// Two empty items compare equal by this id, and an empty one never equals a listed item, whose id
// is 0 or more.
int idOf(Item const& item)
{
    return item ? item->id : -1;
}

QSharedPointer<AbstractEffect> effectOf(Item const& item)
{
    return item ? item->effect : QSharedPointer<AbstractEffect>();
}

// Null until the explorer is initialized. Insertion is then refused, while usage actions fall back
// to NoCategory.
Explorer* catalogue()
{
    return Explorer::isInitialized() ? Explorer::instance() : nullptr;
}

QSharedPointer<metrics::Action> usageAction(EffectHash const& hash)
{
    Explorer* const explorer = catalogue();
    CategoryType const category = explorer ? explorer->categoryOfEffect(hash) : NoCategory;
    return QSharedPointer<metrics::Action>::create(categoryName(category), metrics::ActionTrackingType::Duration,
                                                   QStringLiteral("effect_category"));
}

} // namespace

// Threads and locks: the recursive lock guards the items, the enabled ids, the next id and the pressed flag; the
// user-interface thread holds it through each operation, its settings writes and its signals included. The video
// thread never takes it: draw reads the published snapshot, swapped under the snapshot lock, which is held for a
// pointer copy only and never while anything else is called (lock order: the stack's lock, then the snapshot lock).
// The hovered and selected items belong to the user-interface thread; the visible flag is atomic.
struct Stack::Impl
{
    explicit Impl(Stack* owner) : owner(owner) {}

    // Declared first, so that it goes last: the items are released before it waits for a build in progress.
    Factory factory;
    Stack* owner;
    ICore* core = nullptr;

    mutable std::recursive_mutex lock;
    // Index 0 is the bottom of the picture and the last index the top.
    QVector<Item> items;
    // Held apart from the items, so an item can be enabled before its effect exists. An id has to
    // leave this set together with its item.
    QSet<int> enabledIds;
    // Only counts up, so the id of a removed item does not come to mean another one later in the
    // run.
    int nextId = 0;
    // Set by a left press that hit an effect and cleared by the release; while it is set, moves
    // count as dragging.
    bool pressed = false;

    // The user-interface thread's alone.
    Item hovered;
    Item selected;

    std::atomic<bool> visible{true};

    int indexOfId(int id) const
    {
        for (int i = 0; i < items.size(); ++i)
            if (items[i]->id == id)
                return i;
        return -1;
    }

    bool isItemEnabled(Item const& item) const { return enabledIds.contains(item->id); }

    void clearSelectedFocus() const
    {
        if (auto const effect = effectOf(selected))
            effect->clearFocus();
    }

    // Sets each item to the state; true when every one of them changed.
    bool setItemsEnabled(QVector<Item> const& list, bool enabled)
    {
        // An empty list gives true. With items 1 and 2 of which 1 is enabled already, enabling
        // both changes only 2 and gives false.
        bool allChanged = true;
        for (Item const& item : list) {
            if (enabledIds.contains(item->id) == enabled) {
                allChanged = false;
                continue;
            }
            if (enabled)
                enabledIds.insert(item->id);
            else
                enabledIds.remove(item->id);
            // Without an effect only the id set records the state; onEffectInstantiated applies it
            // when the build is done.
            if (item->effect) {
                if (enabled)
                    item->effect->show();
                else
                    item->effect->hide();
            }
            if (item->ensureStored())
                item->setValue(enabledKey, enabled);
            clearSelectedFocus();
            // Published before the signal, so that a receiver that asks for a redraw already gets
            // the new flag.
            publish();
            emit owner->itemEnabled(item->id, enabled);
        }
        return allChanged;
    }

    // The stack's list of item settings objects, in list order, and with `full` each item's values.
    bool write(bool idsOnly, bool full)
    {
        // Groups the writes, so that the id list and the item values are committed together. List
        // changes call this with idsOnly, which leaves the item values alone.
        AppSettingsObject::TransactionGuard guard;
        bool ok = true;
        QVector<int> ids;
        ids.reserve(items.size());
        for (Item const& item : qAsConst(items)) {
            if (!idsOnly) {
                // The call stands left of the && on purpose: after one failure the remaining items
                // are still written, and only the result turns false.
                ok = item->save(false) && ok;
                if (full) {
                    ok = item->setValue(enabledKey, enabledIds.contains(item->id)) && ok;
                    ok = item->setValue(hashKey, QVariant::fromValue(item->hash)) && ok;
                    // An item whose effect is still being built keeps the configuration already
                    // stored; writing an empty one here would lose the user's settings.
                    if (item->effect)
                        ok = item->setValue(configKey, item->effect->saveSettings()) && ok;
                }
            }
            // An item that has no settings object yet has nothing to be found by at the next start.
            if (item->ID() >= 0)
                ids.append(item->ID());
        }
        ok = owner->setObjectsID(instancesKey, ids, true) && ok;
        if (!guard.isOpen())
            return ok; // inside someone else's transaction, which decides
        return ok && guard.commit();
    }

    // Places the item at the index and has its effect built; the item's id, or -1 when refused.
    int insertItem(Item const& item, int index, bool withSignals)
    {
        // All refusals come before the item gets an id or a place, so a refused item leaves the
        // list and its stored ids as they were.
        Explorer* const explorer = catalogue();
        if (!explorer)
            return -1;
        QString const path = explorer->effectPath(item->hash);
        if (path.isEmpty())
            return -1;
        CategoryType const category = explorer->categoryOfEffect(item->hash);
        // Any nonzero answer refuses the effect. This is the one refusal that is announced, so
        // that a receiver can react to the missing dependencies.
        if (DepedencyResolver* const resolver = explorer->dependencyResolver();
            resolver && resolver->checkDependecies(item->hash) != 0) {
            emit owner->effectWasNotInsert(item->hash);
            return -1;
        }
        if (category == Backgrounds)
            return -1;

        // Out-of-range positions are moved to the nearest end: in a list of 4, index -3 becomes 0
        // and index 10 becomes 4.
        index = qBound(0, index, items.size());
        item->id = nextId++;
        item->usage = QSharedPointer<metrics::Action>::create(
            categoryName(category), metrics::ActionTrackingType::Duration, QStringLiteral("effect_category"));
        items.insert(index, item);
        publish();

        // Only a new item has no settings object yet. A loaded one skips this, which matters
        // because the list is still partly filled during loading, and writing it then would cut
        // the stored one short.
        if (item->ID() < 0 && item->ensureStored() && item->setValue(hashKey, QVariant::fromValue(item->hash)))
            write(true, false);
        if (withSignals)
            emit owner->itemAdded(item->id, index, item->hash);

        // Empty for a new item, which makes the factory build a fresh effect; a loaded item gets
        // its saved configuration back.
        QByteArray const config = item->getValue(configKey).toByteArray();
        factory.asyncCreate(path, config, item->pendingRequest);
        return item->id;
    }

    void removeAt(int index)
    {
        if (index < 0 || index >= items.size()) {
            P7::LogWrapper(P7::Error, moduleName, __LINE__, "libcore/video/effects/stack", "remove_nl").textStream()
                << "Attempt to remove item at nonexistent index: " << index;
            return;
        }
        // Copied out first, because removing the item may release its last reference, and the
        // signal at the end needs both values.
        int const id = items[index]->id;
        EffectHash const hash = items[index]->hash;
        // A build still in progress is not cancelled. Its result finds no item with that request
        // in onEffectInstantiated and is released there.
        items.remove(index);
        enabledIds.remove(id);
        publish();
        if (idOf(hovered) == id)
            hovered.reset();
        // By hash: the selection goes with any instance of its effect.
        if (effectOf(selected) && selected->hash == hash)
            selected.reset();
        write(true, false);
        emit owner->itemRemoved(id, hash);
    }

    void moveItem(int id, int newIndex)
    {
        int const from = indexOfId(id);
        if (from < 0)
            return;
        // The size itself is allowed and means the top of the stack.
        newIndex = qBound(0, newIndex, items.size());
        Item const item = items[from];
        // The target is a slot in the list before the old entry is taken out. For A B C D, moving
        // B to 3 gives A B C B D, then index 1 goes: A C B D. Moving D to 1 gives A D B C D, and
        // the old entry, pushed from 3 to 4, goes: A D B C.
        items.insert(newIndex, item);
        items.remove(from >= newIndex ? from + 1 : from);
        publish();
        write(true, false);
        emit owner->itemPositionChanged(id, newIndex);
    }

    void onEffectInstantiated(int request)
    {
        // Taken even if the item is gone by now, since the factory keeps each result until
        // somebody takes it.
        QSharedPointer<AbstractEffect> const effect = factory.takeEffect(request);
        std::lock_guard<std::recursive_mutex> const locked(lock);
        for (Item const& item : qAsConst(items)) {
            if (item->pendingRequest != request)
                continue;
            item->effect = effect;
            publish();
            if (effect) {
                // The item may have been enabled or disabled during the build, when there was
                // nothing to show or hide, so the effect catches up here.
                if (isItemEnabled(item))
                    effect->show();
                else
                    effect->hide();
            }
            return;
        }
    }

    void onFrameSizeChanged(QSize const& size)
    {
        std::lock_guard<std::recursive_mutex> const locked(lock);
        for (Item const& item : qAsConst(items)) {
            if (!item->effect || !isItemEnabled(item))
                continue;
            // The configuration is stored right after the resize, so that the settings match the
            // effect as it now stands.
            item->effect->updateEffectArea(size);
            if (item->ensureStored())
                item->setValue(configKey, item->effect->saveSettings());
        }
    }

    // What draw works on: the items that have an effect, with their enabled flags. Rebuilt under the stack's lock
    // after every change of the list, the enabled ids or an item's effect, and handed to the drawing thread under
    // a lock of its own held for one pointer copy: the stack's lock is held across the settings store's disk work,
    // which the video thread must never wait for.
    struct Drawn
    {
        Item item;
        // A copy of its own: the user-interface thread assigns the item's pointer while the video
        // thread may be reading, and this one also keeps a removed effect alive until the drawing
        // is done.
        QSharedPointer<AbstractEffect> effect;
        bool enabled;
    };
    using Snapshot = QSharedPointer<QVector<Drawn> const>;

    mutable std::mutex snapshotLock;
    // Starts as an empty list and not as null, because drawing dereferences it without a check.
    Snapshot published = Snapshot::create();

    void publish()
    {
        // A new list is filled each time and the published one is never altered, so a drawing
        // thread can go through its copy without a lock. List order is kept, as it decides what
        // covers what.
        auto drawn = QSharedPointer<QVector<Drawn>>::create();
        drawn->reserve(items.size());
        for (Item const& item : qAsConst(items))
            if (item->effect)
                drawn->append({item, item->effect, enabledIds.contains(item->id)});
        std::lock_guard<std::mutex> const locked(snapshotLock);
        published = drawn;
    }

    Snapshot snapshot() const
    {
        std::lock_guard<std::mutex> const locked(snapshotLock);
        return published;
    }

    void logDrawFailure(Drawn const& drawn, char const* what) const
    {
        // exchange tests and sets in one step, so of several failing draws exactly one gets past
        // this line. The flag belongs to the item: the same effect inserted again logs once more.
        if (drawn.item->drawFailureLogged.exchange(true))
            return;
        VZ_LOG(P7::Error, moduleName) << "The effect " << drawn.effect->hash().toHexString()
                                      << " failed to draw and is skipped where it fails: " << what;
    }

    static void storeConfig(Item const& item)
    {
        if (item->effect && item->ensureStored())
            item->setValue(configKey, item->effect->saveSettings());
    }
};

Stack::Stack(ICore* core) : d(std::make_unique<Impl>(this))
{
    // Signals and stored values carry the hash, so its type has to be known before either is used.
    registerEffectHashMetaTypes();
    d->core = core;
    // Looked up only here, so the explorer has to be initialized before the stack is built for
    // deleted effects to leave the stack.
    if (Explorer* const explorer = catalogue())
        connect(explorer, &Explorer::effectDeleted, this, &Stack::removeAllInstancesOf);
    connect(&d->factory, &Factory::effectCreated, this, [this](int request) { d->onEffectInstantiated(request); });
    if (core)
        connect(core, &ICore::frameSizeChanged, this, [this](QSize const& size) { d->onFrameSizeChanged(size); });
}

Stack::~Stack()
{
    // Comes first, so that no finished build is delivered while the items are being released.
    disconnect(&d->factory, nullptr, this, nullptr);
    {
        std::lock_guard<std::recursive_mutex> const locked(d->lock);
        d->hovered.reset();
        d->selected.reset();
        d->enabledIds.clear();
        // Cleared directly and not through removeAt, which would store an ever shorter list and
        // announce every removal. The stored list has to survive for the next start.
        d->items.clear();
    }
    d.reset();
}

int Stack::count() const
{
    std::lock_guard<std::recursive_mutex> const locked(d->lock);
    return d->items.size();
}

int Stack::insert(EffectHash const& hash, int index)
{
    std::lock_guard<std::recursive_mutex> const locked(d->lock);
    d->clearSelectedFocus();
    Item const item = Item::create();
    item->hash = hash;
    // Sends itemAdded before returning, so receivers know the id before itemEnabled names it.
    int const id = d->insertItem(item, index, true);
    if (id < 0)
        return -1;
    // The effect is not built yet, so this stores and announces the flag; the effect is shown when
    // it arrives.
    d->setItemsEnabled({item}, true);
    return id;
}

int Stack::pushBack(EffectHash const& hash)
{
    // Held across the inner call, so the size is still right when insert uses it. This relies on
    // the lock being recursive, as insert takes it again.
    std::lock_guard<std::recursive_mutex> const locked(d->lock);
    return insert(hash, d->items.size());
}

EffectHash Stack::effectAt(int index) const
{
    std::lock_guard<std::recursive_mutex> const locked(d->lock);
    return index >= 0 && index < d->items.size() ? d->items[index]->hash : EffectHash();
}

EffectHash Stack::effectById(int id) const
{
    std::lock_guard<std::recursive_mutex> const locked(d->lock);
    int const index = d->indexOfId(id);
    return index >= 0 ? d->items[index]->hash : EffectHash();
}

// Takes effects that are built already, so the factory is not used, and neither the dependency nor
// the category check of insertItem applies. Null entries are skipped.
void Stack::replaceEffects(QVector<QSharedPointer<AbstractEffect>> const& effects)
{
    std::lock_guard<std::recursive_mutex> const locked(d->lock);
    while (!d->items.isEmpty())
        d->removeAt(0);
    QVector<Item> toEnable;
    for (auto const& effect : effects) {
        if (!effect)
            continue;
        Item const item = Item::create();
        item->id = d->nextId++;
        item->hash = effect->hash();
        item->effect = effect;
        item->usage = usageAction(item->hash);
        d->items.append(item);
        d->publish();
        // The effect's own state decides whether its item starts enabled. One that is hidden or on
        // its way out is listed but stays disabled.
        VisualState const state = effect->visualState();
        if (state == VisualState::Shown || state == VisualState::Showing)
            toEnable.append(item);
        emit itemAdded(item->id, d->items.size() - 1, item->hash);
    }
    d->setItemsEnabled(toEnable, true);
    // Also stores the items that were not enabled, which have had no write of their own so far.
    saveToSettings(true);
}

QVector<QSharedPointer<AbstractEffect>> Stack::effects() const
{
    std::lock_guard<std::recursive_mutex> const locked(d->lock);
    // Items without an effect are left out, so this list can be shorter than count(), and its
    // indexes need not match those of the stack.
    QVector<QSharedPointer<AbstractEffect>> effects;
    for (Item const& item : qAsConst(d->items))
        if (item->effect)
            effects.append(item->effect);
    return effects;
}

void Stack::remove(int index)
{
    std::lock_guard<std::recursive_mutex> const locked(d->lock);
    d->removeAt(index);
}

void Stack::removeById(int id)
{
    std::lock_guard<std::recursive_mutex> const locked(d->lock);
    // An unknown id becomes index -1, which removeAt logs and otherwise ignores.
    d->removeAt(d->indexOfId(id));
}

void Stack::removeAllInstancesOf(EffectHash const& hash)
{
    std::lock_guard<std::recursive_mutex> const locked(d->lock);
    // A copy, because removeAt changes the list being searched. Each index is looked up afresh by
    // id: in X Y X, once the first X is gone, the last one sits at 1 and no longer at 2.
    QVector<Item> const items = d->items;
    for (Item const& item : items)
        if (item->hash == hash)
            d->removeAt(d->indexOfId(item->id));
}

void Stack::clear()
{
    std::lock_guard<std::recursive_mutex> const locked(d->lock);
    while (!d->items.isEmpty())
        d->removeAt(0);
}

int Stack::itemId(int index) const
{
    std::lock_guard<std::recursive_mutex> const locked(d->lock);
    return index >= 0 && index < d->items.size() ? d->items[index]->id : -1;
}

bool Stack::isExists(int index) const
{
    std::lock_guard<std::recursive_mutex> const locked(d->lock);
    return index >= 0 && index < d->items.size();
}

bool Stack::isExists(EffectHash const& hash) const
{
    std::lock_guard<std::recursive_mutex> const locked(d->lock);
    for (Item const& item : qAsConst(d->items))
        if (item->hash == hash)
            return true;
    return false;
}

bool Stack::isExistsWithId(int id) const
{
    std::lock_guard<std::recursive_mutex> const locked(d->lock);
    return d->indexOfId(id) >= 0;
}

int Stack::indexById(int id) const
{
    std::lock_guard<std::recursive_mutex> const locked(d->lock);
    return d->indexOfId(id);
}

bool Stack::isEnabled(int index) const
{
    std::lock_guard<std::recursive_mutex> const locked(d->lock);
    return index >= 0 && index < d->items.size() && d->isItemEnabled(d->items[index]);
}

bool Stack::isEnabledById(int id) const
{
    std::lock_guard<std::recursive_mutex> const locked(d->lock);
    return d->enabledIds.contains(id);
}

bool Stack::setEnabled(int index, bool enabled)
{
    std::lock_guard<std::recursive_mutex> const locked(d->lock);
    if (index < 0 || index >= d->items.size())
        return false;
    return d->setItemsEnabled({d->items[index]}, enabled);
}

bool Stack::setEnabledById(int id, bool enabled)
{
    std::lock_guard<std::recursive_mutex> const locked(d->lock);
    int const index = d->indexOfId(id);
    if (index < 0)
        return false;
    return d->setItemsEnabled({d->items[index]}, enabled);
}

bool Stack::setEnabledByIds(QVector<int> const& ids, bool enabled)
{
    std::lock_guard<std::recursive_mutex> const locked(d->lock);
    QVector<Item> found;
    // Unknown ids do not stop the others: with 4 in the stack and disabled, enabling 4 and 99
    // enables 4 and still returns false.
    bool allFound = true;
    for (int const id : ids) {
        int const index = d->indexOfId(id);
        if (index < 0)
            allFound = false;
        else
            found.append(d->items[index]);
    }
    bool const allChanged = d->setItemsEnabled(found, enabled);
    return allFound && allChanged;
}

void Stack::setEnabledAll(bool enabled)
{
    std::lock_guard<std::recursive_mutex> const locked(d->lock);
    d->setItemsEnabled(d->items, enabled);
}

void Stack::setPosition(int id, int newIndex)
{
    std::lock_guard<std::recursive_mutex> const locked(d->lock);
    d->moveItem(id, newIndex);
}

bool Stack::generateEffectGroup(QString const& name)
{
    if (name.isEmpty())
        return false;
    QVector<GroupEffectFile::InitItem> members;
    {
        // The lock covers only the collecting of the members, not the file work that follows. They
        // are gathered in stack order, each with its present settings.
        std::lock_guard<std::recursive_mutex> const locked(d->lock);
        for (Item const& item : qAsConst(d->items))
            if (item->effect && d->isItemEnabled(item))
                members.append({item->hash, item->effect->saveSettings()});
    }
    QString const folder = misc::groupEffectFolder();
    misc::createFolder(folder);
    // Only the file name is cleaned; the group itself keeps the name as given. A name of which
    // nothing is left is filed as "group".
    QString base = misc::removeReservedFileCharacters(name);
    if (base.isEmpty())
        base = QStringLiteral("group");
    QString const path = misc::generateUniquePath(folder, base, QStringLiteral(".vzv"));
    GroupEffectFile::CreationInfo const creation{name, QStringLiteral("Vezmora"), QDate::currentDate()};
    bool const ok = GroupEffectFile::createEffectFile(members, creation, path);
    if (ok) {
        if (Explorer* const explorer = catalogue())
            explorer->addEffect(path);
    }
    return ok;
}

// Applies the same test as the collecting in generateEffectGroup, so true means that a group made
// now has at least one member.
bool Stack::canGenerateGroup() const
{
    std::lock_guard<std::recursive_mutex> const locked(d->lock);
    for (Item const& item : qAsConst(d->items))
        if (item->effect && d->isItemEnabled(item))
            return true;
    return false;
}

void Stack::setVisible(bool visible)
{
    // exchange returns the old value, so setting the present state again writes nothing.
    if (d->visible.exchange(visible) == visible)
        return;
    save(true);
}

bool Stack::isVisible() const
{
    return d->visible;
}

void Stack::draw(QImage* image, VideoBoxEffectContext* context)
{
    if (!d->visible)
        return;
    // This pointer keeps the list and its effects alive for the whole frame, even if items are
    // removed meanwhile.
    Impl::Snapshot const drawnList = d->snapshot();
    for (Impl::Drawn const& drawn : *drawnList) {
        VisualState const state = drawn.effect->visualState();
        if (state == VisualState::Hidden)
            continue;
        // A disabled effect is still drawn while its state is Hiding, so that its way out can be
        // seen; once it reports Hidden, the check above skips it.
        if (!drawn.enabled && state != VisualState::Hiding)
            continue;
        // One effect that fails must not take the frame, or the video thread, with it.
        try {
            drawn.effect->draw(image, context);
        } catch (std::exception const& error) {
            d->logDrawFailure(drawn, error.what());
        } catch (...) {
            d->logDrawFailure(drawn, "an exception of unknown type");
        }
    }
}

void Stack::drawForUser(QPainter* painter, QRectF const& previewRect)
{
    if (!d->visible)
        return;
    Impl::Snapshot const drawnList = d->snapshot();
    for (Impl::Drawn const& drawn : *drawnList)
        if (drawn.enabled)
            drawn.effect->drawForUser(painter, previewRect);
}

bool Stack::isFocused() const
{
    return effectOf(d->hovered) && d->visible;
}

// Moves the hovered item into the selection, leaving nothing hovered until the next move or press.
// With nothing hovered, a call with true clears the selection just as false does.
void Stack::setSelect(bool selected)
{
    if (selected && effectOf(d->hovered)) {
        d->selected = d->hovered;
        d->hovered.reset();
        d->selected->effect->setFocus();
        return;
    }
    d->clearSelectedFocus();
    d->selected.reset();
}

misc::CursorShape Stack::cursorShape() const
{
    auto const effect = effectOf(d->selected);
    return effect ? effect->cursorShape() : misc::CursorShape::Arrow;
}

void Stack::mouseLeaveEvent()
{
    if (auto const effect = effectOf(d->hovered)) {
        // The selected effect keeps its focus when the pointer leaves; any other hovered one loses
        // it.
        if (idOf(d->hovered) != idOf(d->selected))
            effect->clearFocus();
    }
    d->hovered.reset();
}

bool Stack::mouseMoveEvent(QPointF const& point, QFlags<Qt::KeyboardModifier>)
{
    if (!d->visible)
        return false;
    std::lock_guard<std::recursive_mutex> const locked(d->lock);
    // During a drag the hovered effect gets every move, even outside its area, so a fast pointer
    // cannot slip off it or catch on another effect.
    if (auto const effect = effectOf(d->hovered); effect && d->pressed) {
        effect->setFocus();
        effect->mouseMoveEvent(point);
        return true;
    }
    auto const selectedEffect = effectOf(d->selected);
    if (selectedEffect) {
        // Reached when setSelect has moved the pressed item from hovered to selected; the drag
        // then goes on with the selection.
        if (d->pressed) {
            selectedEffect->setFocus();
            selectedEffect->mouseMoveEvent(point);
            return true;
        }
        // The selected effect also hears of moves outside its area. Those inside are left to the
        // loop below, which could otherwise deliver them twice.
        if (!selectedEffect->contains(point))
            selectedEffect->mouseMoveEvent(point);
    }
    // Goes from the top down and stops at the first effect that contains the point, so a covered
    // effect does not get the move from here.
    for (int i = d->items.size() - 1; i >= 0; --i) {
        Item const item = d->items[i];
        if (!item->effect || !d->isItemEnabled(item))
            continue;
        if (!item->effect->contains(point)) {
            // Only items above the hit pass here. A formerly hovered effect further down is not
            // visited, which is why it is cleared separately below.
            if (item->effect != selectedEffect)
                item->effect->clearFocus();
            continue;
        }
        if (idOf(d->hovered) != item->id) {
            // The effect the pointer came from loses its frame, unless it is the selected one.
            if (auto const previous = effectOf(d->hovered); previous && previous != selectedEffect)
                previous->clearFocus();
            d->hovered = item;
        }
        // Focused before it sees the move: effects follow the pointer only while focused, and the first move over
        // one already tells it where on its area the pointer is.
        item->effect->setFocus();
        item->effect->mouseMoveEvent(point);
        return true;
    }
    return false;
}

bool Stack::mouseLeftButtonPressEvent(QPointF const& point)
{
    std::lock_guard<std::recursive_mutex> const locked(d->lock);
    if (!d->visible || d->items.isEmpty())
        return false;
    Item hit;
    for (int i = d->items.size() - 1; i >= 0; --i) {
        Item const& item = d->items[i];
        if (!item->effect || !d->isItemEnabled(item))
            continue;
        // The effect decides by its return value whether it was hit. Those above that decline have
        // seen the press too.
        if (item->effect->mouseLeftButtonPressEvent(point)) {
            hit = item;
            break;
        }
    }
    if (!hit)
        return false;
    if (idOf(d->hovered) != hit->id) {
        if (auto const previous = effectOf(d->hovered); previous && previous != effectOf(d->selected))
            previous->clearFocus();
        d->hovered = hit;
        hit->effect->setFocus();
    }
    // Brings the pressed effect to the top and stores the new order: pressing A in A B C gives B C
    // A. The hit is held in a variable of its own, as the list shifts here.
    d->moveItem(hit->id, d->items.size());
    d->pressed = true;
    return true;
}

void Stack::mouseLeftButtonReleaseEvent(QPointF const& point)
{
    std::lock_guard<std::recursive_mutex> const locked(d->lock);
    // The hovered effect comes first, as in a drag; the selected one takes over when selecting has
    // emptied the hover.
    Item const target = effectOf(d->hovered) ? d->hovered : d->selected;
    if (effectOf(target)) {
        target->effect->mouseLeftButtonReleaseEvent(point);
        // Stored once at the end of a drag, not at each move, which would write the settings for
        // every step of the pointer.
        Impl::storeConfig(target);
    }
    // Cleared even without a target and, unlike in the press, without asking whether the stack is
    // visible; a stack hidden in the middle of a drag would otherwise go on dragging.
    d->pressed = false;
}

void Stack::loadFromSettings()
{
    QVector<int> const ids = getObjectsID(instancesKey);
    d->visible = getValue(visibleKey, d->visible.load()).toBool();
    QVector<Item> loaded;
    for (int const id : ids) {
        if (id < 0)
            continue;
        Item const item = Item::create();
        // Loading fills in the hash and gives the item its settings object, so insertItem can tell
        // it from a new one.
        item->load(id);
        loaded.append(item);
    }
    std::lock_guard<std::recursive_mutex> const locked(d->lock);
    // Appending keeps the stored order. Items without a usable hash are left out, and no itemAdded
    // is sent for the others.
    for (Item const& item : qAsConst(loaded))
        if (!item->hash.isZero())
            d->insertItem(item, d->items.size(), false);
    // A copy, since enabling sends signals whose receivers may change the list.
    QVector<Item> const items = d->items;
    // An item stored without the flag counts as enabled. One stored as disabled is in that state
    // already, so nothing is written or announced for it.
    for (Item const& item : items)
        if (!item->hash.isZero())
            d->setItemsEnabled({item}, item->getValue(enabledKey, true).toBool());
}

bool Stack::saveToSettings(bool full)
{
    std::lock_guard<std::recursive_mutex> const locked(d->lock);
    // Evaluated before the visible flag is written, and the flag's write stands left of the &&, so
    // both are tried even if one fails.
    bool const written = d->write(false, full);
    return setValue(visibleKey, d->visible.load()) && written;
}

} // namespace core::video::effects

#include "moc_i_stack.cpp"
#include "moc_stack.cpp"
