/*
 * Answers the effects panel by asking the engine's Explorer for packs and effects and an object's
 * Stack for its instances, and passes engine signals on as the facade's own. The catalogue is
 * looked up anew for each request and never kept, so a request made without one gets an empty
 * value, false or -1. Stack requests go through Impl::stackOf, which also subscribes to the stack
 * it finds; a stack nobody has asked for sends no instance signals. Engine signals are connected
 * queued here, so handlers see the engine after its call is over. Thumbnail reads are the one path
 * for other threads, and the destructor shuts their gate before the rest of the facade goes.
 */
#include "core/facade/effect_catalog.h"

#include "core/facade/objects.h"
#include "core/facade/objects_effects_p.h"
#include "libcore/video/effects/dependency_resolver.h"
#include "libcore/video/effects/explorer.h"
#include "libcore/video/effects/favorites.h"
#include "libcore/video/effects/pinned_effect_packs.h"
#include "libcore/video/effects/stack.h"

#include <QPointer>
#include <QWeakPointer>

#include <condition_variable>
#include <map>
#include <mutex>

namespace core::facade {

using core::video::effects::EffectHash;
using EnginePack = core::video::effects::EmbeddedEffectPack;
using core::video::effects::Explorer;
using core::video::effects::IStack;
using core::video::effects::Stack;

namespace {

// Null stands for "no catalogue", so callers test the pointer before anything else. Asking
// isInitialized() first means instance() is not touched while there is no Explorer.
Explorer* catalogue()
{
    return Explorer::isInitialized() ? Explorer::instance() : nullptr;
}

// Lets the thumbnail readers in while the facade lives; its destructor closes it and waits for the reads inside.
// The lock guards two fields only and is never held across a read.
struct ReaderGate
{
    std::mutex mutex;
    std::condition_variable idle;
    // Goes from true to false once, in close(), and is never set back, so a reader that was
    // refused stays refused.
    bool open = true;
    // Number of reads between enter() and leave(). It changes only under the mutex, and close()
    // returns only when it is 0.
    int reading = 0;

    // A true result obliges the caller to call leave() exactly once; after false, leave() must not
    // be called, or the count would no longer match the reads inside.
    bool enter()
    {
        std::lock_guard<std::mutex> const lock(mutex);
        if (!open)
            return false;
        ++reading;
        return true;
    }
    void leave()
    {
        std::lock_guard<std::mutex> const lock(mutex);
        // Only the last reader out wakes close(). With two reads inside, the count goes 2, 1, 0
        // and the notification comes at 0.
        if (--reading == 0)
            idle.notify_all();
    }
    // Must not be called from inside a read: it would wait for a count that its own thread keeps
    // above 0.
    void close()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Set before the wait and under the same lock, so no new reader can enter while the count
        // runs down.
        open = false;
        // The wait releases the mutex while it sleeps, which lets leave() take it. The condition
        // is checked before sleeping, so with no reader inside this returns at once, and it is
        // checked again after a spurious wake-up.
        idle.wait(lock, [this] { return reading == 0; });
    }
};

} // namespace

class EffectCatalog::Impl
{
public:
    Impl(EffectCatalog& owner, Objects& objects) : owner(owner), objects(objects) {}

    // A followed stack: held weakly, with the connections that pass its reports on.
    struct Followed
    {
        // Weak, so following a stack does not keep it alive after its owner has let it go.
        QWeakPointer<Stack> stack;
        // Kept so that stackOf() can cut the links to an old stack when the same object ID comes
        // to name another one.
        QList<QMetaObject::Connection> connections;
    };

    // The living stack of the ID, followed from now on; null when the ID names none.
    QSharedPointer<Stack> stackOf(int objectId)
    {
        QSharedPointer<Stack> const stack = detail::effectStackOf(objects, objectId);
        if (!stack)
            return nullptr;
        // The ID alone does not prove that the stack is the one followed before, so the stored
        // stack is compared with the one found now.
        auto const known = followed.find(objectId);
        if (known != followed.end()) {
            // An expired weak pointer gives null here, which never equals the living stack, so a
            // dead entry is replaced just like one for a different stack.
            if (known->second.stack.toStrongRef() == stack)
                return stack;
            // Without this, an old stack that is still alive would go on reporting under an object
            // ID that now names another stack.
            for (QMetaObject::Connection const& connection : known->second.connections)
                QObject::disconnect(connection);
            followed.erase(known);
        }
        follow(objectId, stack);
        return stack;
    }

    // Expects no entry for the ID: emplace() at the end would keep the old entry and lose the new
    // connections. stackOf() makes sure of this by erasing first.
    void follow(int objectId, QSharedPointer<Stack> const& stack)
    {
        EffectCatalog* const self = &owner;
        Followed entry;
        entry.stack = stack.toWeakRef();
        IStack* const sender = stack.data();
        // The object ID is captured because the stack's signals carry only item IDs, which are
        // unique within one stack and not across stacks. The facade is the context object, so Qt
        // drops the connection when the facade is destroyed.
        entry.connections << QObject::connect(
            sender, &IStack::itemAdded, self,
            [self, objectId](int id, int index, EffectHash const& hash) {
                emit self->instanceAdded(objectId, id, index, hash);
            },
            Qt::QueuedConnection);
        entry.connections << QObject::connect(
            sender, &IStack::itemRemoved, self,
            [self, objectId](int id, EffectHash const& hash) { emit self->instanceRemoved(objectId, id, hash); },
            Qt::QueuedConnection);
        entry.connections << QObject::connect(
            sender, &IStack::itemEnabled, self,
            [self, objectId](int id, bool enabled) { emit self->instanceEnabled(objectId, id, enabled); },
            Qt::QueuedConnection);
        entry.connections << QObject::connect(
            sender, &IStack::itemPositionChanged, self,
            [self, objectId](int id, int position) { emit self->instanceMoved(objectId, id, position); },
            Qt::QueuedConnection);
        entry.connections << QObject::connect(
            sender, &IStack::effectWasNotInsert, self,
            [self, objectId](EffectHash const& hash) { emit self->instanceRefused(objectId, hash); },
            Qt::QueuedConnection);
        // Queued as well: the stack goes in its owner's teardown, where no receiver should run.
        entry.connections << QObject::connect(
            sender, &QObject::destroyed, self,
            [this, self, objectId] {
                // The report arrives late, and the ID may name a new stack by then. The entry is
                // dropped only if its weak pointer is dead; if a living stack has taken its place,
                // the late report is ignored and stackGone is not sent.
                auto const known = followed.find(objectId);
                if (known == followed.end() || !known->second.stack.isNull())
                    return;
                // Erased before the signal, so a slot that asks for the same ID again starts from
                // a clean entry.
                followed.erase(known);
                emit self->stackGone(objectId);
            },
            Qt::QueuedConnection);
        followed.emplace(objectId, entry);
    }

    // The common test for a known effect: a catalogue, a hash that is not zero and a stored path
    // for it. It accepts a null explorer, so callers can pass the result of catalogue() unchecked.
    static bool holds(Explorer* explorer, EffectHash const& hash)
    {
        return explorer && !hash.isZero() && !explorer->effectPath(hash).isEmpty();
    }

    static EffectPackRecord record(Explorer& explorer, core::video::effects::EffectPackInfo const& info)
    {
        EffectPackRecord made;
        made.id = info.id;
        made.name = info.name;
        made.webPageUrl = info.webPageUrl;
        made.downloadUrl = info.downloadUrl;
        made.downloadable = info.isDownloadable;
        made.categoryType = info.categoryType;
        // The pin is not part of the pack's own information; it is looked up in the pinned list,
        // and without that list the pack counts as not pinned.
        made.pinned = explorer.pinnedPacks() && explorer.pinnedPacks()->contains(info.id);
        return made;
    }

    static EffectRecord record(Explorer& explorer, core::video::effects::Info const& info)
    {
        EffectRecord made;
        made.hash = info.hash;
        made.name = info.name;
        made.packId = info.effectPackId;
        made.categoryType = info.category;
        // Filled from the favourites list in the same way, so the record is a snapshot that a
        // later favouriteChanged makes out of date.
        made.favourite = explorer.favorites() && explorer.favorites()->isEffectContaints(info.hash);
        return made;
    }

    EffectCatalog& owner;
    // A plain reference, used on each stack request, so the Objects facade has to outlive this
    // one.
    Objects& objects;
    // Keyed by object ID, with at most one followed stack for each. An entry goes when its stack
    // reports its end or when stackOf() finds another stack under the ID.
    std::map<int, Followed> followed;
    // Shared with the readers handed out, so a reader called after the facade is gone still finds
    // a valid, closed gate.
    std::shared_ptr<ReaderGate> gate = std::make_shared<ReaderGate>();
};

EffectCatalog::EffectCatalog(core::Core& root, Objects& objects, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(*this, objects))
{
    // Comes before the check for a catalogue, so it runs even when there is none.
    setUpPackDownloads(root);
    // Queued connections store copies of their arguments through Qt's meta-type system, so these
    // types are registered ahead of the connections below that carry them.
    core::video::effects::registerEffectHashMetaTypes();
    qRegisterMetaType<EnginePack>();
    qRegisterMetaType<EffectInstance>();
    Explorer* const explorer = catalogue();
    // Leaving here means no catalogue signal is connected for the life of this object. Stacks are
    // connected separately, in follow(), and do not depend on this.
    if (!explorer)
        return;
    connect(explorer, &Explorer::effectRenamed, this, &EffectCatalog::effectRenamed, Qt::QueuedConnection);
    connect(explorer, &Explorer::effectPackChanged, this, &EffectCatalog::effectPackChanged, Qt::QueuedConnection);
    connect(explorer, &Explorer::effectNotify, this, &EffectCatalog::effectMarkedNew, Qt::QueuedConnection);
    // Two engine signals end in effectWantsToBeApplied and differ only in the flag: this one asks
    // without a notice, showEffectNotification with one.
    connect(
        explorer, &Explorer::effectWantsToAdd, this,
        [this](EffectHash const& hash) { emit effectWantsToBeApplied(hash, false); }, Qt::QueuedConnection);
    connect(
        explorer, &Explorer::showEffectNotification, this,
        [this](EffectHash const& hash) { emit effectWantsToBeApplied(hash, true); }, Qt::QueuedConnection);
    connect(explorer, &Explorer::effectPackRenamed, this, &EffectCatalog::packRenamed, Qt::QueuedConnection);
    connect(explorer, &Explorer::effectPackRemoved, this, &EffectCatalog::packRemoved, Qt::QueuedConnection);
    connect(explorer, &Explorer::effectPackDownloadableChanged, this, &EffectCatalog::packDownloadableChanged,
            Qt::QueuedConnection);
    if (auto* const favorites = explorer->favorites()) {
        using core::video::effects::Favorites;
        connect(
            favorites, &Favorites::itemAdded, this,
            [this](EffectHash const& hash, int) { emit favouriteChanged(hash, true); }, Qt::QueuedConnection);
        connect(
            favorites, &Favorites::itemRemoved, this,
            [this](EffectHash const& hash, int) { emit favouriteChanged(hash, false); }, Qt::QueuedConnection);
    }
    if (auto* const pins = explorer->pinnedPacks()) {
        using core::video::effects::PinnedEffectPacks;
        connect(
            pins, &PinnedEffectPacks::added, this, [this](int id) { emit packPinnedChanged(id, true); },
            Qt::QueuedConnection);
        connect(
            pins, &PinnedEffectPacks::removed, this, [this](int id) { emit packPinnedChanged(id, false); },
            Qt::QueuedConnection);
        connect(
            pins, &PinnedEffectPacks::embeddedAdded, this,
            [this](EnginePack pack) {
                // The engine reports any built-in pack here, while the facade's signal speaks of
                // "All Effects" alone, so others are dropped.
                if (pack == core::video::effects::AllEffects)
                    emit allEffectsPinnedChanged(true);
            },
            Qt::QueuedConnection);
        connect(
            pins, &PinnedEffectPacks::embeddedRemoved, this,
            [this](EnginePack pack) {
                if (pack == core::video::effects::AllEffects)
                    emit allEffectsPinnedChanged(false);
            },
            Qt::QueuedConnection);
    }
}

EffectCatalog::~EffectCatalog()
{
    // Blocks until the reads in progress are done. It has to come first, while the catalogue those
    // reads use is still up.
    d->gate->close();
}

bool EffectCatalog::isAvailable() const
{
    return catalogue() != nullptr;
}

QList<EffectPackRecord> EffectCatalog::packs() const
{
    QList<EffectPackRecord> listed;
    if (Explorer* const explorer = catalogue())
        for (auto const& info : explorer->effectPackInfos())
            listed << Impl::record(*explorer, info);
    return listed;
}

std::optional<EffectPackRecord> EffectCatalog::pack(int packId) const
{
    Explorer* const explorer = catalogue();
    if (!explorer || packId < 0)
        return std::nullopt;
    auto const info = explorer->effectPackInfo(packId);
    // A negative ID in the answer is taken as "no such pack".
    if (info.id < 0)
        return std::nullopt;
    return Impl::record(*explorer, info);
}

bool EffectCatalog::isAllEffectsPinned() const
{
    Explorer* const explorer = catalogue();
    return explorer && explorer->pinnedPacks() &&
           explorer->pinnedPacks()->containsEmbedded(core::video::effects::AllEffects);
}

bool EffectCatalog::setPackPinned(int packId, bool pinned)
{
    Explorer* const explorer = catalogue();
    if (!explorer || !explorer->pinnedPacks())
        return false;
    if (!pinned) {
        // No check that the pack exists or was pinned: true means that the request was passed on.
        explorer->pinnedPacks()->remove(packId);
        return true;
    }
    if (!pack(packId))
        return false;
    explorer->pinnedPacks()->add(packId);
    return true;
}

bool EffectCatalog::setAllEffectsPinned(bool pinned)
{
    Explorer* const explorer = catalogue();
    if (!explorer || !explorer->pinnedPacks())
        return false;
    if (pinned)
        explorer->pinnedPacks()->addEmbedded(core::video::effects::AllEffects);
    else
        explorer->pinnedPacks()->removeEmbedded(core::video::effects::AllEffects);
    return true;
}

int EffectCatalog::createPack(QString const& name)
{
    Explorer* const explorer = catalogue();
    // Trimming serves only this test. A name of three spaces is refused, while " Blur " goes to
    // the engine with its spaces.
    if (!explorer || name.trimmed().isEmpty())
        return -1;
    int const id = explorer->createEffectPack(name);
    // Brings every negative engine result to the one documented value, -1.
    return id < 0 ? -1 : id;
}

bool EffectCatalog::renamePack(int packId, QString const& name)
{
    Explorer* const explorer = catalogue();
    if (!explorer || name.trimmed().isEmpty() || !pack(packId))
        return false;
    return explorer->renameEffectPack(packId, name);
}

bool EffectCatalog::removePack(int packId)
{
    Explorer* const explorer = catalogue();
    if (!explorer || !pack(packId))
        return false;
    return explorer->removeEffectPack(packId);
}

bool EffectCatalog::setEffectsPack(QList<EffectHash> const& hashes, int packId)
{
    Explorer* const explorer = catalogue();
    // Only an ID of 0 or more must name a stored pack; a negative one means "out of any pack" and
    // skips the lookup.
    if (!explorer || (packId >= 0 && !pack(packId)))
        return false;
    QList<EffectHash> known;
    for (EffectHash const& hash : hashes)
        if (Impl::holds(explorer, hash))
            known << hash;
    // Given one known hash, one unknown and a zero hash, the list holds the known one and the call
    // succeeds. Only an empty list is refused.
    if (known.isEmpty())
        return false;
    explorer->setEffectPack(known, packId);
    return true;
}

QList<EffectRecord> EffectCatalog::effects() const
{
    QList<EffectRecord> listed;
    if (Explorer* const explorer = catalogue())
        for (auto const& info : explorer->allInfos(false))
            listed << Impl::record(*explorer, info);
    return listed;
}

std::optional<EffectRecord> EffectCatalog::effect(EffectHash const& hash) const
{
    Explorer* const explorer = catalogue();
    if (!Impl::holds(explorer, hash))
        return std::nullopt;
    auto const info = explorer->info(hash, false);
    // A stored path does not prove that the record was found, so the answer has to carry the hash
    // that was asked for.
    if (info.hash != hash)
        return std::nullopt;
    return Impl::record(*explorer, info);
}

bool EffectCatalog::isFavourite(EffectHash const& hash) const
{
    Explorer* const explorer = catalogue();
    // Asks the favourites list alone, so a listed hash counts as a favourite even if the catalogue
    // no longer holds the effect.
    return explorer && explorer->favorites() && explorer->favorites()->isEffectContaints(hash);
}

bool EffectCatalog::setFavourite(EffectHash const& hash, bool favourite)
{
    Explorer* const explorer = catalogue();
    auto* const favorites = explorer ? explorer->favorites() : nullptr;
    if (!favorites)
        return false;
    if (favourite) {
        if (!Impl::holds(explorer, hash))
            return false;
        favorites->addEffect(hash);
        return true;
    }
    // Tells "was not listed" (false) apart from "taken out" (true) before the loop starts.
    if (favorites->findIndex(hash) < 0)
        return false;
    // Removes every entry of the hash and searches again after each one, because a removal can
    // shift the indexes behind it. With entries at 1 and 4, removing 1 moves the other to 3, where
    // the new search finds it.
    for (int index = favorites->findIndex(hash); index >= 0; index = favorites->findIndex(hash))
        favorites->removeEffectByIndex(index);
    return true;
}

bool EffectCatalog::renameEffect(EffectHash const& hash, QString const& name)
{
    Explorer* const explorer = catalogue();
    if (!Impl::holds(explorer, hash) || name.trimmed().isEmpty())
        return false;
    explorer->renameEffect(hash, name);
    return true;
}

bool EffectCatalog::deleteEffect(EffectHash const& hash)
{
    Explorer* const explorer = catalogue();
    if (!Impl::holds(explorer, hash))
        return false;
    explorer->deleteEffect(hash);
    return true;
}

EffectDependency EffectCatalog::dependencyOf(EffectHash const& hash) const
{
    Explorer* const explorer = catalogue();
    if (!Impl::holds(explorer, hash) || !explorer->dependencyResolver())
        return EffectDependency::None;
    switch (explorer->dependencyResolver()->checkDependecies(hash)) {
    case core::video::effects::DepedencyResolver::modelMissing:
        return EffectDependency::FaceModelMissing;
    case core::video::effects::DepedencyResolver::openGlTooOld:
        return EffectDependency::GraphicsTooOld;
    // Every other result of the resolver reads as None, the same answer as for an unknown effect
    // or a missing resolver.
    default:
        return EffectDependency::None;
    }
}

EffectCatalog::ThumbnailReader EffectCatalog::thumbnailReader() const
{
    // The lambda captures this copy and not the facade, which is what allows it to be called from
    // other threads and after the facade's end.
    std::shared_ptr<ReaderGate> const gate = d->gate;
    return [gate](EffectHash const& hash) -> QImage {
        // The zero hash is tested first, so it returns without entering the gate and owes no
        // leave().
        if (hash.isZero() || !gate->enter())
            return QImage();
        QImage picture;
        // The catalogue is fetched only after entering: from then until leave() the facade's
        // destructor waits, so the pointer stays usable for the whole read.
        if (Explorer* const explorer = catalogue())
            picture = explorer->info(hash, true).defaultThumbnail;
        gate->leave();
        return picture;
    };
}

bool EffectCatalog::isEffectStack(int objectId) const
{
    // Looks the stack up directly instead of through stackOf(), so asking this question does not
    // start following the stack.
    return !detail::effectStackOf(d->objects, objectId).isNull();
}

QList<EffectInstance> EffectCatalog::instances(int objectId) const
{
    QList<EffectInstance> listed;
    // Although the method is const, this may add an entry and connect to the stack: constness does
    // not reach through the pointer to Impl.
    QSharedPointer<Stack> const stack = d->stackOf(objectId);
    if (!stack)
        return listed;
    int const count = stack->count();
    for (int index = 0; index < count; ++index) {
        int const id = stack->itemId(index);
        // A negative ID means that there is no item at this index; it is left out, so the list can
        // be shorter than the count.
        if (id < 0)
            continue;
        EffectInstance instance;
        instance.id = id;
        instance.hash = stack->effectById(id);
        instance.enabled = stack->isEnabledById(id);
        listed << instance;
    }
    return listed;
}

int EffectCatalog::pushBackInstance(int objectId, EffectHash const& hash)
{
    QSharedPointer<Stack> const stack = d->stackOf(objectId);
    if (!stack || !Impl::holds(catalogue(), hash))
        return -1;
    return stack->pushBack(hash);
}

int EffectCatalog::insertInstance(int objectId, EffectHash const& hash, int index)
{
    QSharedPointer<Stack> const stack = d->stackOf(objectId);
    if (!stack || !Impl::holds(catalogue(), hash))
        return -1;
    // The count itself is a valid index and means "at the end". On a stack of 3, index 7 becomes 3
    // and index -2 becomes 0.
    return stack->insert(hash, qBound(0, index, stack->count()));
}

bool EffectCatalog::removeInstance(int objectId, int itemId)
{
    QSharedPointer<Stack> const stack = d->stackOf(objectId);
    if (!stack || !stack->isExistsWithId(itemId))
        return false;
    stack->removeById(itemId);
    return true;
}

bool EffectCatalog::removeAllInstancesOf(int objectId, EffectHash const& hash)
{
    QSharedPointer<Stack> const stack = d->stackOf(objectId);
    if (!stack || hash.isZero() || !stack->isExists(hash))
        return false;
    stack->removeAllInstancesOf(hash);
    return true;
}

bool EffectCatalog::moveInstance(int objectId, int itemId, int position)
{
    QSharedPointer<Stack> const stack = d->stackOf(objectId);
    if (!stack || !stack->isExistsWithId(itemId))
        return false;
    // The same limits as for inserting: with 3 instances, 9 becomes 3, the last place, and -1
    // becomes 0, the first.
    stack->setPosition(itemId, qBound(0, position, stack->count()));
    return true;
}

bool EffectCatalog::setInstanceEnabled(int objectId, int itemId, bool enabled)
{
    QSharedPointer<Stack> const stack = d->stackOf(objectId);
    if (!stack || !stack->isExistsWithId(itemId))
        return false;
    stack->setEnabledById(itemId, enabled);
    return true;
}

bool EffectCatalog::setAllInstancesEnabled(int objectId, bool enabled)
{
    QSharedPointer<Stack> const stack = d->stackOf(objectId);
    if (!stack)
        return false;
    stack->setEnabledAll(enabled);
    return true;
}

bool EffectCatalog::setInstancesEnabled(int objectId, QList<int> const& itemIds, bool enabled)
{
    QSharedPointer<Stack> const stack = d->stackOf(objectId);
    if (!stack)
        return false;
    // Known IDs are collected first, so the engine gets them in one call. For 4, 9 and 5 with 9
    // unknown, 4 and 5 are switched and the answer is false.
    QVector<int> known;
    bool all = true;
    for (int const id : itemIds) {
        if (stack->isExistsWithId(id))
            known << id;
        else
            all = false;
    }
    // With no known ID the engine is not called. An empty request still answers true, as no ID in
    // it was unknown.
    if (!known.isEmpty())
        stack->setEnabledByIds(known, enabled);
    return all;
}

bool EffectCatalog::canMakeGroupEffect(int objectId) const
{
    QSharedPointer<Stack> const stack = d->stackOf(objectId);
    return stack && stack->canGenerateGroup();
}

bool EffectCatalog::makeGroupEffect(int objectId, QString const& name)
{
    QSharedPointer<Stack> const stack = d->stackOf(objectId);
    // Asks the stack again instead of relying on an earlier canMakeGroupEffect(), since the stack
    // may have changed in between.
    if (!stack || name.trimmed().isEmpty() || !stack->canGenerateGroup())
        return false;
    return stack->generateEffectGroup(name);
}

Objects& EffectCatalog::objectsFacade() const
{
    // Impl is defined in this source file alone, so a member defined elsewhere can reach the
    // Objects facade only through this method.
    return d->objects;
}

} // namespace core::facade

#include "moc_effect_catalog.cpp"
