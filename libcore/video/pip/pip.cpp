#include "libcore/video/pip/pip.h"

#include "libcore/audio/helpers.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/metrics/action.h"
#include "libcore/misc/cursor.h"
#include "libcore/misc/geometry.h"
#include "libcore/misc/helpers/action_guard.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/helpers/deferred_canvas.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/layer.h"
#include "libcore/video/layout/layout.h"
#include "libcore/video/layout/layout_factory.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"

#include <QColor>
#include <QMetaMethod>
#include <QPainter>
#include <QPen>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <list>
#include <map>
#include <shared_mutex>
#include <vector>

namespace core::video::pip {

namespace {

std::map<Type, QString> const& pipNames()
{
    static std::map<Type, QString> const names{
        {FreePip, QStringLiteral("free_pip")},
        {VerticallySplitted, QStringLiteral("vertically_splitted")},
        {HorizontallySplitted, QStringLiteral("horizontally_splitted")},
        {CrossSplitted, QStringLiteral("cross_splitted")},
        {Global, QStringLiteral("global")},
    };
    return names;
}

void reportModeUse(Type mode)
{
    metrics::Action const action(pipTypeToQString(mode), metrics::ActionTrackingType::Invoke, QStringLiteral("pip"));
}

// The Pip's lock: shared for the readers, exclusive and recursive for the writing thread, which may also read while
// it writes (a slot of layerAdded, emitted under the write lock, may ask the Pip for its layers). QReadWriteLock's
// recursive mode would hang on that read. Reads do not nest here: no read path calls back into the Pip.
class SetLock
{
public:
    void lockForWrite()
    {
        if (m_writer.load() == QThread::currentThreadId()) {
            ++m_depth;
            return;
        }
        m_mutex.lock();
        m_writer.store(QThread::currentThreadId());
        m_depth = 1;
    }

    void unlockWrite()
    {
        if (--m_depth > 0)
            return;
        m_writer.store(nullptr);
        m_mutex.unlock();
    }

    // False when the calling thread holds the write lock, and nothing was locked.
    bool lockForRead()
    {
        if (m_writer.load() == QThread::currentThreadId())
            return false;
        m_mutex.lock_shared();
        return true;
    }

    void unlockRead() { m_mutex.unlock_shared(); }

private:
    std::shared_mutex m_mutex;
    std::atomic<Qt::HANDLE> m_writer{nullptr};
    int m_depth = 0; // touched by the writing thread only
};

class WriteLocker
{
public:
    explicit WriteLocker(SetLock& lock) : m_lock(lock) { m_lock.lockForWrite(); }
    ~WriteLocker() { m_lock.unlockWrite(); }
    WriteLocker(WriteLocker const&) = delete;
    WriteLocker& operator=(WriteLocker const&) = delete;

private:
    SetLock& m_lock;
};

class ReadLocker
{
public:
    explicit ReadLocker(SetLock& lock) : m_lock(lock), m_locked(lock.lockForRead()) {}
    ~ReadLocker()
    {
        if (m_locked)
            m_lock.unlockRead();
    }
    ReadLocker(ReadLocker const&) = delete;
    ReadLocker& operator=(ReadLocker const&) = delete;

private:
    SetLock& m_lock;
    bool const m_locked;
};

} // namespace

QString pipTypeToQString(Type type)
{
    auto const found = pipNames().find(type);
    return found == pipNames().end() ? QStringLiteral("None") : found->second;
}

Type stringToPip(QString const& name)
{
    for (auto const& [type, text] : pipNames()) {
        if (text == name)
            return type;
    }
    return FreePip;
}

using layer::Layer;
using LayerList = std::list<QSharedPointer<Layer>>;
using Guard = misc::helpers::ActionGuard;

namespace {

// The settings-store writes of one change of a set, made on the calling thread once the change's write lock is
// released: the video thread waits for that lock to draw the set, and must not wait for the disk. Declared after
// the change's Guard and before its WriteLocker, so that the writes run after the lock goes and before the change's
// signals, whose slots find the store as the change left it. The writes run in the order queued, which is the
// order the change makes them in. The layers held keep the layout's placements in memory until a point queued by
// queuePlacements, or until the end; holding also keeps them alive until then.
class StoreWrites
{
public:
    StoreWrites() = default;
    ~StoreWrites()
    {
        for (auto const& write : m_writes)
            write();
        for (auto const& layer : m_held)
            layer->releasePlacementWrites();
    }
    StoreWrites(StoreWrites const&) = delete;
    StoreWrites& operator=(StoreWrites const&) = delete;

    void queue(std::function<void()> write) { m_writes.push_back(std::move(write)); }

    // Before anything may place the layer during the change.
    void hold(QSharedPointer<Layer> const& layer)
    {
        if (!layer || std::find(m_held.begin(), m_held.end(), layer) != m_held.end())
            return;
        layer->holdPlacementWrites();
        m_held.push_back(layer);
    }

    // The placements the layers held so far have had are written at this point of the queue.
    void queuePlacements()
    {
        queue([held = m_held] {
            for (auto const& layer : held)
                layer->writeHeldPlacement();
        });
    }

private:
    std::vector<std::function<void()>> m_writes;
    std::vector<QSharedPointer<Layer>> m_held;
};

} // namespace

struct Pip::Impl
{
    struct settings_fields
    {
        static constexpr char const* pipMode = "pip_mode_name";
        static constexpr char const* layout = "layout";
        static constexpr char const* layers = "layers";
    };

    Impl(Pip* owner, Type defaultMode, ICore* core, bool editMode)
        : owner(owner), defaultMode(defaultMode), core(core), editMode(editMode), settleTimer(owner), mode(defaultMode)
    {}

    // The global box takes "global" only; every other box takes the four other modes.
    bool accepts(Type m) const { return defaultMode == Global ? m == Global : (m >= FreePip && m <= CrossSplitted); }

    QSharedPointer<Layer> find(layer::ILayer const* layer) const
    {
        if (!layer)
            return {};
        for (auto const& l : layers) {
            if (static_cast<layer::ILayer const*>(l.data()) == layer)
                return l;
        }
        return {};
    }

    bool contains(QSharedPointer<Layer> const& layer) const
    {
        return layer && std::find(layers.begin(), layers.end(), layer) != layers.end();
    }

    // Under a lock: the topmost layer whose geometry holds the point, hidden or not.
    QSharedPointer<Layer> topmostAt(QPointF const& point) const
    {
        for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
            if ((*it)->geometry().contains(point))
                return *it;
        }
        return {};
    }

    // What the mouse reaches: a hidden layer is not drawn, so a press or a hover over it goes to what shows there.
    QSharedPointer<Layer> topmostShownAt(QPointF const& point) const
    {
        for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
            if (!(*it)->isHidden() && (*it)->geometry().contains(point))
                return *it;
        }
        return {};
    }

    // Under the write lock. The layers are told of the change while it is held (the lock is recursive, so a
    // layer may call back).
    void hoverOn(QSharedPointer<Layer> const& layer)
    {
        if (layer == hovered)
            return;
        if (hovered)
            hovered->mouseLeaveEvent();
        if (layer)
            layer->mouseEnterEvent();
        hovered = layer;
    }

    // Under the write lock: the active layer's frame goes while it is pressed and moved, until the release or
    // until it has been held still for the timer's interval.
    void unsettle()
    {
        settled = false;
        settleTimer.start();
    }

    QSharedPointer<Layer> newLayer(bool playlist) const { return QSharedPointer<Layer>(new Layer(core, playlist)); }

    QSize resolution() const { return core ? core->frameSize() : QSize(); }

    std::unique_ptr<layout::Layout> makeLayout(Type m) const
    {
        auto made = layout::createLayout(m);
        made->setResolution(resolution());
        return made;
    }

    // Under the write lock: the layout takes the list and may place its layers, whose geometries are written
    // once the lock is released.
    void applyItems(StoreWrites& writes)
    {
        layout::LayoutItems items;
        for (auto const& l : layers) {
            writes.hold(l);
            items.push_back(l);
        }
        layout->setItems(std::move(items));
        writes.queuePlacements();
    }

    // Under a lock: the stored identifiers of the layers, in their order.
    QVector<int> layerIds() const
    {
        QVector<int> ids;
        ids.reserve(static_cast<int>(layers.size()));
        for (auto const& l : layers)
            ids.push_back(l->ID());
        return ids;
    }

    bool storeLayers(bool deleting) { return owner->setObjectsID(settings_fields::layers, layerIds(), deleting); }

    // Under the write lock: the list as it is now, stored once the lock is released. The identifiers are read
    // then, since a layer made in the same change is bound to its store object by a write queued before this one.
    void queueStoreLayers(StoreWrites& writes, bool deleting)
    {
        std::vector<QSharedPointer<Layer>> const list(layers.begin(), layers.end());
        Pip* const o = owner;
        writes.queue([o, list, deleting] {
            QVector<int> ids;
            ids.reserve(static_cast<int>(list.size()));
            for (auto const& l : list)
                ids.push_back(l->ID());
            o->setObjectsID(settings_fields::layers, ids, deleting);
        });
    }

    std::size_t required() const { return layout->requiredItemCount(); }

    void queueLayersChanged(Guard& guard)
    {
        Pip* const o = owner;
        guard.actions.push_back([o] { emit o->layersChanged(); });
    }

    void queueActiveChanged(Guard& guard, QSharedPointer<Layer> const& layer)
    {
        Pip* const o = owner;
        LayerPtr const shown = layer;
        guard.actions.push_back([o, shown] { emit o->activeLayerChanged(shown); });
    }

    void queueLayerAdded(Guard& guard, QSharedPointer<Layer> const& layer)
    {
        Pip* const o = owner;
        // The closure holds the layer, so that the pointer it hands out stays valid until the signal has gone.
        guard.actions.push_back([o, layer] { emit o->layerAdded(layer.data()); });
    }

    // Under the write lock.
    void makeActive(QSharedPointer<Layer> const& layer, Guard& guard)
    {
        if (active == layer)
            return;
        if (editMode && active)
            active->setFocus(false);
        active = layer;
        if (editMode && active)
            active->setFocus(true);
        queueActiveChanged(guard, active);
    }

    // Under the write lock: the new mode's layout, saved and linked as the only "layout" child (the old one is
    // deleted from the store) once the lock is released. The layout is the calling thread's alone: the queued write
    // finds it still in place.
    void installLayout(Type m, StoreWrites& writes)
    {
        layout = makeLayout(m);
        writes.queue([this] {
            layout->save(false);
            owner->setObjectID(settings_fields::layout, layout->ID(), true);
        });
        applyItems(writes);
    }

    // Under the write lock: the layers after the first `keep` leave the list.
    void removeTop(std::size_t keep, Guard& guard, StoreWrites& writes)
    {
        auto cut = layers.begin();
        std::advance(cut, std::min(keep, layers.size()));
        LayerList dropped;
        dropped.splice(dropped.end(), layers, cut, layers.end());
        afterRemoval(guard, writes);
    }

    void afterRemoval(Guard& guard, StoreWrites& writes)
    {
        if (active && !contains(active)) {
            active.reset();
            if (!layers.empty())
                makeActive(layers.front(), guard);
            else
                queueActiveChanged(guard, {});
        }
        if (hovered && !contains(hovered)) {
            hovered->mouseLeaveEvent();
            hovered.reset();
        }
        applyItems(writes);
        queueLayersChanged(guard);
        queueStoreLayers(writes, true);
    }

    // Under the write lock. A new layer is saved to the store once the lock is released, before its placement
    // and the list are written, in the order of the list.
    void setLayerCount(std::size_t n, Guard& guard, StoreWrites& writes)
    {
        if (layers.size() == n)
            return;
        if (layers.size() > n) {
            removeTop(n, guard, writes);
            return;
        }
        queueLayersChanged(guard);
        while (layers.size() < n) {
            auto const made = newLayer(false);
            writes.queue([made] { made->save(false); });
            layers.push_back(made);
            queueLayerAdded(guard, made);
        }
        applyItems(writes);
        queueStoreLayers(writes, false);
    }

    void load(bool construction);
    LayerPtr createNew(bool playlist, QByteArray const& bytes);

    Pip* const owner;
    Type const defaultMode;
    ICore* const core;
    mutable SetLock lock;
    bool editMode;
    QSharedPointer<Layer> active;
    // Shared, so that a layer that leaves the list while pressed or hovered lives until the next event.
    QSharedPointer<Layer> pressed;
    QSharedPointer<Layer> hovered;
    bool settled = true;
    // A child of the Pip for its thread; a member, so it goes with the state its timeout touches.
    QTimer settleTimer;
    Type mode;
    std::unique_ptr<layout::Layout> layout;
    LayerList layers;
    bool running = true;
};

void Pip::Impl::load(bool construction)
{
    LayerList previous; // dropped only once the lock is released
    QSharedPointer<Layer> firstLocked;
    {
        // The placements of the layers loaded or made here are written after the lock is released.
        StoreWrites writes;
        WriteLocker locker(lock);

        Type chosen = defaultMode;
        if (!construction) {
            bool found = false;
            QString const name = owner->getValue(settings_fields::pipMode, QVariant(), &found).toString();
            Type const named = stringToPip(name);
            // stringToPip answers 0 for any unknown text: only an exact name counts.
            if (found && pipTypeToQString(named) == name && accepts(named))
                chosen = named;
        }
        mode = chosen;

        layout = makeLayout(mode);
        if (!construction) {
            int const layoutId = owner->getObjectID(settings_fields::layout);
            if (layoutId >= 0)
                layout->load(layoutId);

            previous.swap(layers);
            std::size_t const limit = mode == defaultMode ? SIZE_MAX : required();
            for (int const id : owner->getObjectsID(settings_fields::layers)) {
                if (layers.size() >= limit)
                    break;
                if (id < 0)
                    continue;
                auto const made = newLayer(false);
                layers.push_back(made);
                made->load(id);
                emit owner->layerAdded(made.data());
            }
        }
        // The stored layers come back where they were saved; only the layers made up here to reach the required
        // count have no place of their own and get one by the layout's rule.
        layout::LayoutItems restored;
        for (auto const& l : layers) {
            writes.hold(l);
            restored.push_back(l);
        }
        layout->restoreItems(std::move(restored));
        while (layers.size() < required()) {
            auto const made = newLayer(false);
            layers.push_back(made);
            writes.hold(made);
            layout->addItem(made);
            emit owner->layerAdded(made.data());
        }

        active.reset();
        if (!layers.empty()) {
            active = layers.front();
            if (construction)
                firstLocked = active;
        }
    }
    // A lock is a stored value: set once the set's lock is released, after the placements are written.
    if (firstLocked)
        firstLocked->setLock(true);
    emit owner->pipModeChanged(mode);
    emit owner->layersChanged();
    if (auto const current = owner->activeLayer())
        emit owner->activeLayerChanged(current);
}

Pip::LayerPtr Pip::Impl::createNew(bool playlist, QByteArray const& bytes)
{
    {
        ReadLocker locker(lock);
        if (mode != defaultMode)
            return {};
    }
    // The new layer is nobody else's yet: it is made and written to the settings store before the lock is taken,
    // which the video thread waits for to draw this set, and the list is stored after it is released.
    QSharedPointer<Layer> const made = newLayer(playlist);
    // Bytes that do not import would give a layer with none of the values asked for: refuse it instead.
    if (!bytes.isEmpty() && !made->importObject(bytes))
        return {};
    AppSettingsObject::TransactionGuard transaction;
    made->save(false);
    QVector<int> ids;
    bool joined = false;
    {
        // The layout's placement of the new layer is written once the lock is released.
        StoreWrites writes;
        WriteLocker locker(lock);
        // The mode changed meanwhile: the layer joins no list, and its stored object goes at the next start.
        if (mode == defaultMode) {
            layers.push_back(made);
            emit owner->layerAdded(made.data());
            applyItems(writes);
            ids = layerIds();
            joined = true;
        }
    }
    if (joined)
        owner->setObjectsID(settings_fields::layers, ids, false);
    // Committed either way: other threads' writes of the meantime are in the transaction too.
    transaction.commit();
    if (!joined)
        return {};
    if (!owner->activeLayer())
        owner->setActiveLayer(made);
    emit owner->layersChanged();
    return made;
}

Pip::Pip(ICore* core, bool editMode, Type defaultMode) : d(std::make_unique<Impl>(this, defaultMode, core, editMode))
{
    static int const registered = qRegisterMetaType<Type>("core::video::pip::Type");
    Q_UNUSED(registered);
    if (defaultMode != FreePip && defaultMode != Global)
        throw std::invalid_argument("A picture-in-picture set starts in its default mode: free_pip or global.");
    d->load(true);
    d->settleTimer.setObjectName(QStringLiteral("settleTimer"));
    d->settleTimer.setInterval(2000);
    connect(&d->settleTimer, &QTimer::timeout, this, [this] {
        WriteLocker locker(d->lock);
        d->settled = true;
    });
    reportModeUse(d->mode);

    // The engine announces resolution changes through a signal when it is a QObject; the layout needs the new
    // frame size to keep pixel proportions.
    if (auto* announcer = dynamic_cast<QObject*>(core)) {
        int const signal = announcer->metaObject()->indexOfSignal("resolutionTypeChanged()");
        int const slot = metaObject()->indexOfSlot("updateLayoutResolution()");
        if (signal >= 0 && slot >= 0)
            connect(announcer, announcer->metaObject()->method(signal), this, metaObject()->method(slot));
    }
}

Pip::~Pip() = default;

Pip::LayerPtr Pip::createLayer()
{
    return d->createNew(false, QByteArray());
}

int Pip::createLayers(int count)
{
    if (count <= 0)
        return 0;
    {
        ReadLocker locker(d->lock);
        if (d->mode != d->defaultMode)
            return 0;
    }
    // The new layers are made and written to the settings store, in one transaction, before the lock is taken:
    // the video thread waits for it to draw this set, and writing a scene's worth of layers took far longer than
    // a frame. The list is stored after the lock is released.
    AppSettingsObject::TransactionGuard transaction;
    std::vector<QSharedPointer<Layer>> made;
    made.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        made.push_back(d->newLayer(false));
        made.back()->save(false);
    }
    QVector<int> ids;
    bool joined = false;
    {
        // The layout's placements of the new layers are written once the lock is released.
        StoreWrites writes;
        WriteLocker locker(d->lock);
        // The mode changed meanwhile: the layers join no list, and their stored objects go at the next start.
        if (d->mode == d->defaultMode) {
            for (auto const& layer : made) {
                d->layers.push_back(layer);
                emit layerAdded(layer.data());
            }
            d->applyItems(writes);
            ids = d->layerIds();
            joined = true;
        }
    }
    if (joined)
        setObjectsID(Impl::settings_fields::layers, ids, false);
    // Committed either way: other threads' writes of the meantime are in the transaction too.
    transaction.commit();
    if (!joined)
        return 0;
    if (!activeLayer())
        setActiveLayer(made.front());
    emit layersChanged();
    return count;
}

Pip::LayerPtr Pip::createPlaylist()
{
    return d->createNew(true, QByteArray());
}

Pip::LayerPtr Pip::importLayer(QByteArray const& bytes)
{
    return d->createNew(false, bytes);
}

QByteArray Pip::exportLayer(LayerPtr const& layer) const
{
    auto const concrete = layer.dynamicCast<Layer>();
    return concrete ? concrete->exportObject() : QByteArray();
}

void Pip::removeLayer(LayerPtr const& layer)
{
    Guard guard;
    StoreWrites writes;
    WriteLocker locker(d->lock);
    auto const found = d->find(layer.data());
    if (d->layers.size() <= d->required() || d->mode != d->defaultMode || !found)
        return;
    d->layers.remove(found);
    d->afterRemoval(guard, writes);
}

bool Pip::canRemoveLayers() const
{
    ReadLocker locker(d->lock);
    return d->layers.size() > d->required();
}

bool Pip::setPipMode(Type mode)
{
    Guard guard;
    // The mode, the new layout, the layers' new places, new layers and the list are stored after the lock is
    // released, in the order the change makes them.
    StoreWrites writes;
    WriteLocker locker(d->lock);
    if (mode == d->mode)
        return true;
    if (!d->accepts(mode))
        return false;

    d->layout.reset();
    writes.queue([this, mode] {
        reportModeUse(mode);
        setValue(Impl::settings_fields::pipMode, pipTypeToQString(mode));
    });
    d->mode = mode;
    // Each layer keeps its lock: the new layout places locked layers too (ILayoutItem::placeByLayout).
    guard.actions.push_back([this, mode] { emit pipModeChanged(mode); });

    d->installLayout(mode, writes);

    std::size_t const required = d->required();
    // "free_pip" keeps every layer it gets; a split mode has exactly its count, the surplus taken from the top.
    if (d->layers.size() < required || mode != FreePip)
        d->setLayerCount(required, guard, writes);
    return true;
}

Type Pip::pipMode() const
{
    ReadLocker locker(d->lock);
    return d->mode;
}

int Pip::count() const
{
    ReadLocker locker(d->lock);
    return static_cast<int>(d->layers.size());
}

bool Pip::hasVisibleLayers() const
{
    ReadLocker locker(d->lock);
    return std::any_of(d->layers.begin(), d->layers.end(), [](auto const& l) { return !l->isHidden(); });
}

namespace {

bool hasItems(Layer& layer)
{
    player::Player* const player = layer.player();
    player::PlayList const* const playlist = player ? player->playlist().data() : nullptr;
    return playlist && playlist->count() > 0;
}

} // namespace

bool Pip::hasVisibleLayerWithItems() const
{
    ReadLocker locker(d->lock);
    return std::any_of(d->layers.begin(), d->layers.end(),
                       [](auto const& l) { return !l->isHidden() && hasItems(*l); });
}

bool Pip::activeLayerHasItems() const
{
    ReadLocker locker(d->lock);
    return d->active && hasItems(*d->active);
}

QList<Pip::LayerPtr> Pip::layers() const
{
    ReadLocker locker(d->lock);
    QList<LayerPtr> copy;
    for (auto const& l : d->layers)
        copy.push_back(l);
    return copy;
}

void Pip::setActiveLayer(LayerPtr const& layer)
{
    Guard guard;
    WriteLocker locker(d->lock);
    QSharedPointer<Layer> target;
    if (layer) {
        target = d->find(layer.data());
        if (!target)
            return;
    }
    d->makeActive(target, guard);
}

Pip::LayerPtr Pip::activeLayer() const
{
    ReadLocker locker(d->lock);
    return d->active;
}

Pip::LayerPtr Pip::layerAtPoint(QPointF const& point) const
{
    ReadLocker locker(d->lock);
    return d->topmostAt(point);
}

void Pip::setLayersOrder(QList<LayerPtr> const& order)
{
    Guard guard;
    StoreWrites writes;
    WriteLocker locker(d->lock);
    LayerList reordered;
    for (auto const& wanted : order) {
        auto const it = std::find_if(d->layers.begin(), d->layers.end(), [&](QSharedPointer<Layer> const& l) {
            return wanted && static_cast<layer::ILayer*>(l.data()) == wanted.data();
        });
        if (it != d->layers.end())
            reordered.splice(reordered.end(), d->layers, it);
    }
    reordered.splice(reordered.end(), d->layers);
    d->layers.swap(reordered);

    d->queueStoreLayers(writes, false);
    d->applyItems(writes);
    d->queueLayersChanged(guard);
}

bool Pip::swapLayers(LayerPtr const& mine, Pip* other, LayerPtr const& theirs)
{
    Guard guard;
    StoreWrites writes;
    WriteLocker locker(d->lock);
    auto const own = d->find(mine.data());
    // An exchange within one box is no exchange; the collection never asks for it.
    if (!own || !other || other == this)
        return false;
    Impl& o = *other->d;
    WriteLocker otherLocker(o.lock);
    auto const foreign = o.find(theirs.data());
    if (!foreign)
        return false;

    std::replace(d->layers.begin(), d->layers.end(), own, foreign);
    std::replace(o.layers.begin(), o.layers.end(), foreign, own);
    // Each takes the other's place whatever its lock, as Layer::swapGeometry does, but with the geometries
    // written once the locks are released. Both sets are locked, so no frame draws either layer meanwhile.
    writes.hold(own);
    writes.hold(foreign);
    QRectF const ownGeometry = own->geometry();
    QRectF const foreignGeometry = foreign->geometry();
    if (ownGeometry != foreignGeometry) {
        own->placeByLayout(foreignGeometry);
        foreign->placeByLayout(ownGeometry);
    }
    writes.queuePlacements();

    d->applyItems(writes);
    o.applyItems(writes);
    d->queueLayersChanged(guard);
    o.queueLayersChanged(guard);
    d->queueStoreLayers(writes, false);
    o.queueStoreLayers(writes, false);

    if (d->active == own) {
        d->active = foreign;
        d->queueActiveChanged(guard, foreign);
        foreign->setFocus(d->editMode);
    } else {
        foreign->setFocus(false);
    }
    if (o.active == foreign) {
        o.active = own;
        o.queueActiveChanged(guard, own);
        own->setFocus(o.editMode);
    } else {
        own->setFocus(false);
    }
    return true;
}

bool Pip::spliceLayer(Pip* source, LayerPtr const& layer, QRectF const& geometry)
{
    Guard guard;
    // A replacement layer, the geometries and both lists are stored once both locks are released.
    StoreWrites writes;
    WriteLocker locker(d->lock);
    if (d->mode != d->defaultMode || !source || source == this)
        return false;
    Impl& s = *source->d;
    WriteLocker sourceLocker(s.lock);
    auto const moved = s.find(layer.data());
    if (s.mode != d->defaultMode || !moved)
        return false;

    s.layers.remove(moved);
    if (s.layers.empty()) {
        auto const replacement = s.newLayer(false);
        writes.queue([replacement] { replacement->save(false); });
        // A new layer has no lock: the placement is what setGeometry would do, written later.
        writes.hold(replacement);
        replacement->placeByLayout(moved->geometry());
        s.layers.push_back(replacement);
        s.queueLayerAdded(guard, replacement);
    }
    s.applyItems(writes);
    s.queueStoreLayers(writes, false);
    s.queueLayersChanged(guard);
    if (s.active == moved) {
        s.active = s.layers.front();
        if (s.editMode)
            s.active->setFocus(true);
        s.queueActiveChanged(guard, s.active);
    }

    moved->setFocus(false);
    // As setGeometry: a locked layer keeps its geometry. Its lock changes on this thread only, and the video
    // thread's native-size fit, which unlocks it, comes while drawing, which both locks keep off.
    writes.hold(moved);
    if (!moved->isLocked())
        moved->placeByLayout(geometry);
    d->layers.push_back(moved);
    d->queueLayerAdded(guard, moved);
    d->applyItems(writes);
    d->queueStoreLayers(writes, false);
    d->queueLayersChanged(guard);
    return true;
}

void Pip::setDefaultLayersGeometry()
{
    // Without the lock: the layout is the calling thread's alone (the mouse reaches it without the lock too), its
    // placements change each layer under the layer's own mutex, and it writes them and its own splitters to the
    // store, which the video thread must not wait for.
    d->layout->resetItemPositions();
}

void Pip::clear()
{
    Guard guard;
    LayerList copy;
    {
        // The mode, the layout, the layers' places, new layers and the list are stored after the lock is
        // released, in the order the change makes them.
        StoreWrites writes;
        WriteLocker locker(d->lock);
        if (d->mode != d->defaultMode) {
            d->layout.reset();
            d->mode = d->defaultMode;
            Type const mode = d->mode;
            writes.queue([this, mode] { setValue(Impl::settings_fields::pipMode, pipTypeToQString(mode)); });
            d->installLayout(d->mode, writes);
            guard.actions.push_back([this, mode] { emit pipModeChanged(mode); });
        }
        d->setLayerCount(d->required(), guard, writes);
        copy = d->layers;
    }
    for (auto const& l : copy)
        l->clear();
    // Without the lock, as in setDefaultLayersGeometry.
    d->layout->resetItemPositions();
}

void Pip::enableEditMode(bool enabled)
{
    WriteLocker locker(d->lock);
    if (d->editMode == enabled)
        return;
    d->editMode = enabled;
    if (d->active)
        d->active->setFocus(enabled);
}

void Pip::draw(misc::ThreadContext* threadContext, std::shared_ptr<media::IVideoSample> const& target,
               render::IContext* renderContext, helpers::DeferredCanvas* deferred)
{
    if (!target)
        return;
    ReadLocker locker(d->lock);
    QRectF const frame = target->rectF();
    for (auto const& l : d->layers) {
        if (l->isHidden())
            continue;
        l->draw(threadContext, target, misc::relativePositionToGlobal(l->geometry(), frame), renderContext, deferred);
    }
}

namespace {

// The layers' sound, one after the other, into a scratch buffer; each mixed into the output when there is one.
template <typename Layers> void pullAudio(Layers const& layers, float* output, unsigned int frames)
{
    constexpr unsigned int channels = 2;
    std::vector<float> scratch(static_cast<std::size_t>(frames) * channels, 0.0f);
    for (auto const& l : layers) {
        // Cleared for every layer: a layer that writes less than the whole buffer must not repeat the sound of
        // the one before it.
        std::fill(scratch.begin(), scratch.end(), 0.0f);
        l->readAudio(scratch.data(), frames);
        if (output)
            audio::helpers::combine(output, output, scratch.data(), frames, channels, 1.0f, 1.0f);
    }
}

} // namespace

void Pip::readAudio(float* buffer, unsigned int frames)
{
    if (!buffer || frames == 0)
        return;
    ReadLocker locker(d->lock);
    audio::helpers::fill(buffer, frames, 2, 0.0f);
    pullAudio(d->layers, buffer, frames);
}

void Pip::skipAudio(unsigned int frames)
{
    if (frames == 0)
        return;
    ReadLocker locker(d->lock);
    pullAudio(d->layers, nullptr, frames);
}

void Pip::onTimerTick(unsigned int milliseconds)
{
    // A tick can switch a player's source, whose signals reach the box at once; the box may then change this set,
    // which must not wait for a read lock held by the same thread. The copy is one block: every box ticks, so a
    // large project copied a node per layer per tick.
    std::vector<QSharedPointer<Layer>> copy;
    {
        ReadLocker locker(d->lock);
        copy.assign(d->layers.begin(), d->layers.end());
    }
    for (auto const& l : copy)
        l->onTimerTick(milliseconds);
}

void Pip::setActive(bool active)
{
    WriteLocker locker(d->lock);
    if (d->running == active)
        return;
    d->running = active;
    for (auto const& l : d->layers)
        l->setActive(active);
}

void Pip::updateLayoutResolution()
{
    WriteLocker locker(d->lock);
    d->layout->setResolution(d->resolution());
}

void Pip::loadFromSettings()
{
    d->load(false);
}

bool Pip::saveToSettings(bool full)
{
    ReadLocker locker(d->lock);
    bool ok = true;
    for (auto const& l : d->layers)
        ok = l->save(full) && ok;
    ok = d->layout->save(full) && ok;
    ok = d->storeLayers(true) && ok;
    ok = setObjectID(Impl::settings_fields::layout, d->layout->ID(), true) && ok;
    if (full)
        ok = setValue(Impl::settings_fields::pipMode, pipTypeToQString(d->mode)) && ok;
    return ok;
}

namespace {

QPointF relativeTo(QSharedPointer<Layer> const& layer, QPointF const& point)
{
    return misc::globalPositionToRelative(point, layer->geometry());
}

// A layer's outline in the preview: one pixel in from the right and bottom, so that it stays inside the layer.
QRectF frameOf(Layer const& layer, QRectF const& view)
{
    QRectF frame = misc::relativePositionToGlobal(layer.geometry(), view);
    frame.setWidth(frame.width() - 1);
    frame.setHeight(frame.height() - 1);
    return frame;
}

} // namespace

bool Pip::mouseMoveEvent(QPointF const& point, QFlags<Qt::KeyboardModifier> modifiers)
{
    // Control held: a drag inside a layer belongs to the layer's own content (panning), not to the layout.
    bool const control = modifiers.testFlag(Qt::ControlModifier);
    if (!d->layout->mouseMoveEvent(point, modifiers, !control))
        return false;

    QSharedPointer<Layer> pressed;
    {
        WriteLocker locker(d->lock);
        pressed = d->pressed;
        if (pressed)
            d->unsettle();
    }
    if (d->layout->hasMouseFocus()) {
        if (pressed)
            pressed->mouseMoveEvent(relativeTo(pressed, point), control);
        return true;
    }

    WriteLocker locker(d->lock);
    // While a layer is held it stays the target, whatever lies under the pointer.
    QSharedPointer<Layer> const target = pressed ? pressed : d->topmostShownAt(point);
    d->hoverOn(target);
    if (target)
        target->mouseMoveEvent(relativeTo(target, point), control);
    return true;
}

bool Pip::mouseLeftButtonPressEvent(QPointF const& point)
{
    QSharedPointer<Layer> target;
    {
        ReadLocker locker(d->lock);
        target = d->topmostShownAt(point);
    }
    if (!target)
        return d->layout->mouseLeftButtonPressEvent(point);

    bool const taken = target->mouseLeftButtonPressEvent(relativeTo(target, point));
    setActiveLayer(target);
    {
        WriteLocker locker(d->lock);
        d->pressed = target;
        d->unsettle();
    }
    return taken || d->layout->mouseLeftButtonPressEvent(point);
}

void Pip::mouseLeftButtonReleaseEvent(QPointF const& point)
{
    if (d->layout->hasMouseFocus())
        d->layout->mouseLeftButtonReleaseEvent(point);

    QSharedPointer<Layer> pressed;
    {
        ReadLocker locker(d->lock);
        pressed = d->pressed;
    }
    if (!pressed)
        return;
    pressed->mouseLeftButtonReleaseEvent(relativeTo(pressed, point));

    WriteLocker locker(d->lock);
    d->settled = true;
    d->settleTimer.stop();
    d->pressed.reset();
    d->hoverOn(d->topmostShownAt(point));
}

bool Pip::mouseWheel(int delta, QFlags<Qt::KeyboardModifier> modifiers)
{
    QSharedPointer<Layer> target;
    {
        ReadLocker locker(d->lock);
        target = d->pressed ? d->pressed : d->hovered;
    }
    return target && target->mouseWheel(delta, modifiers);
}

void Pip::mouseLeaveEvent()
{
    WriteLocker locker(d->lock);
    d->hoverOn({});
}

misc::CursorShape Pip::cursorShape() const
{
    ReadLocker locker(d->lock);
    if (d->hovered) {
        misc::CursorShape const shape = d->hovered->cursorShape();
        if (shape != misc::CursorShape::Arrow)
            return shape;
    }
    return d->layout->cursorShape();
}

void Pip::drawForUser(QPainter* painter, QRectF const& rect) const
{
    if (!painter)
        return;

    // Asked before the lock is taken: the controller may ask the live box, perhaps this one, for its active layer.
    QSharedPointer<IObjectItem> selectedObject;
    LayerPtr selectedLayer;
    bool const hasController = [&] {
        box::ICollection* const collection = d->core ? d->core->boxCollection() : nullptr;
        ObjectController* const controller = collection ? collection->objectController() : nullptr;
        if (!controller)
            return false;
        selectedObject = controller->selectedObject();
        selectedLayer = controller->selectedLayer();
        return true;
    }();

    ReadLocker locker(d->lock);
    d->layout->drawForUser(painter, rect);

    QColor const transparent(0, 0, 0, 0);
    painter->setBrush(QBrush(transparent, Qt::SolidPattern));
    // The global box's layers sit over every scene: their frames have a colour of their own.
    QColor const colour(d->defaultMode != FreePip ? QStringLiteral("#FF4D00") : QStringLiteral("#4094F7"));
    QPen pen(QBrush(colour), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);

    if (d->hovered) {
        painter->setPen(pen);
        painter->drawRect(frameOf(*d->hovered, rect));
    }

    QSharedPointer<Layer> const& active = d->active;
    bool const showActive = hasController && !selectedObject && active &&
                            selectedLayer.data() == static_cast<layer::ILayer*>(active.data()) &&
                            (active != d->pressed || d->settled) && !active->isHidden();
    if (showActive) {
        QRectF const frame = frameOf(*active, rect);
        painter->setPen(pen);
        painter->drawRect(frame);
        // A locked layer cannot be resized: it gets no handles.
        if (!active->isLocked()) {
            pen.setWidthF(1.0);
            painter->setPen(pen);
            painter->setBrush(QBrush(QColor(QStringLiteral("#FFFFFF")), Qt::SolidPattern));
            QSizeF const handle(6.0, 6.0);
            QPointF const half(3.0, 3.0);
            for (QPointF const& corner : {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()})
                painter->drawRect(QRectF(corner - half, handle));
        }
    }

    painter->setBrush(QBrush(transparent, Qt::SolidPattern));
    for (auto const& l : d->layers) {
        if (!l->isHidden())
            l->drawForUser(painter, misc::relativePositionToGlobal(l->geometry(), rect));
    }
}

} // namespace core::video::pip

#include "moc_pip.cpp"
