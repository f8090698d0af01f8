/*
 * Gives the interface access to the engine's scenes by ID and slot, and turns engine signals into
 * signals that carry scene IDs. Each call looks up the collection and the scene again instead of
 * keeping pointers, so a missing engine or a stale ID ends in a neutral value such as -1, false or
 * an empty picture. Setters change the engine only; the news comes back through the connections
 * made in the constructor. Signals of single scenes are tracked in m_watched, which watchScenes()
 * brings in line with the collection whenever a scene is created or the collection is loaded.
 */
#include "core/facade/scenes.h"
#include "core/facade/lookup_p.h"

#include "core/core/core.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/transition/transition.h"
#include "libcore/video/transition/type.h"

#include <QPainter>

#include <set>

namespace core::facade {

namespace {

using core::video::box::IBox;
using core::video::box::ICollection;

using detail::collectionOf;

// The scene of the ID, the global one included; null for an ID that names none.
IBox* boxOf(ICollection* collection, int id)
{
    // Empty slots appear as -1 in the ID lists, so negative IDs are turned away before the
    // collection is asked.
    return collection && id >= 0 ? collection->boxByID(id) : nullptr;
}

int slotIn(ICollection const* collection, int id)
{
    // The index is unsigned, so it is compared as std::size_t before the cast; any index at or
    // past slotLimit becomes -1 and never wraps into a wrong int.
    if (!collection || id < 0)
        return -1;
    std::size_t const index = collection->indexById(id);
    return index < std::size_t(Scenes::slotLimit) ? int(index) : -1;
}

} // namespace

Scenes::Scenes(core::Core& root, QObject* parent) : QObject(parent), m_root(root)
{
    // Without a collection at this point no signal is ever forwarded by this object, although the
    // other methods look the collection up again on each call.
    ICollection* const collection = collectionOf(m_root);
    if (!collection)
        return;
    connect(collection, &ICollection::liveBoxChanged, this, &Scenes::liveChanged);
    connect(collection, &ICollection::previewBoxChanged, this, &Scenes::previewChanged);
    connect(collection, &ICollection::newBoxCreated, this, [this](int id, std::size_t index) {
        // The new scene is followed before added() goes out, so a listener that renames it at once
        // already causes renamed().
        watchScenes();
        emit added(id, int(index));
    });
    connect(collection, &ICollection::boxRemoved, this, [this](int id, std::size_t) {
        // The entry has to go along with the scene: watchScenes() skips IDs it finds in m_watched,
        // so a later scene with the same ID would otherwise stay unfollowed. It goes before
        // removed() is emitted, so listeners see the final state.
        auto const found = m_watched.find(id);
        if (found != m_watched.end()) {
            for (QMetaObject::Connection const& connection : found->second)
                disconnect(connection);
            m_watched.erase(found);
        }
        emit removed(id);
    });
    // Order and count changes share one signal; a listener has to read the slots again in either
    // case.
    connect(collection, &ICollection::boxOrderChanged, this, &Scenes::orderChanged);
    connect(collection, &ICollection::boxCountChanged, this, &Scenes::orderChanged);
    connect(collection, &ICollection::loadedFromSettings, this, [this] {
        watchScenes();
        emit reloaded();
    });
    if (core::video::transition::Transition* const transition = collection->transition()) {
        connect(transition, &core::video::transition::Transition::typeChanged, this, &Scenes::transitionChanged);
        connect(transition, &core::video::transition::Transition::durationChanged, this, &Scenes::transitionChanged);
    }
    // Picks up the scenes that existed before this object and for which no newBoxCreated will
    // arrive.
    watchScenes();
    // The video thread composes the live frame; the tiles take its signal on this thread.
    connect(collection, &ICollection::liveFrameRendered, this, &Scenes::liveFrameRendered, Qt::QueuedConnection);
}

Scenes::~Scenes() = default;

// Connects the signals of every scene not yet followed and forgets the scenes that are gone.
void Scenes::watchScenes()
{
    ICollection* const collection = collectionOf(m_root);
    if (!collection)
        return;
    std::vector<IBox*> boxes;
    // The global scene is added explicitly so that its renames, object changes and muting are
    // reported like those of the others.
    if (IBox* const global = collection->globalBox())
        boxes.push_back(global);
    for (int const id : collection->allBoxIDs()) {
        if (IBox* const box = boxOf(collection, id))
            boxes.push_back(box);
    }
    std::set<int> present;
    for (IBox* const box : boxes) {
        int const id = box->id();
        present.insert(id);
        // Connecting a second time would deliver each signal of the scene twice.
        if (m_watched.count(id))
            continue;
        std::vector<QMetaObject::Connection>& connections = m_watched[id];
        // A box may report from a player's thread; the connections then run queued on this one.
        connections.push_back(
            connect(box, &IBox::nameChanged, this, [this, id](QString const& name) { emit renamed(id, name); }));
        connections.push_back(connect(box, &IBox::objectsChanged, this, [this, id] { emit objectsChanged(id); }));
        connections.push_back(connect(box, &IBox::muteModeChanged, this, [this, id] {
            // The scene is looked up again by ID because a queued call can run after it has gone;
            // muteChanged then reports false instead of touching a dead pointer.
            IBox* const current = boxOf(collectionOf(m_root), id);
            emit muteChanged(id, current && current->isMuted());
        }));
    }
    for (auto it = m_watched.begin(); it != m_watched.end();) {
        if (present.count(it->first)) {
            ++it;
            continue;
        }
        for (QMetaObject::Connection const& connection : it->second)
            disconnect(connection);
        // erase() returns the next entry, which keeps the loop valid while the map shrinks.
        it = m_watched.erase(it);
    }
}

// Follows slot order and leaves out empty slots, because scene() finds nothing for -1. The
// position in the result is therefore not the slot: with slots 3, -1, 8 the second element is
// scene 8, and its slot field says 2.
std::vector<SceneInfo> Scenes::list() const
{
    std::vector<SceneInfo> scenes;
    for (int const id : slotIDs()) {
        if (auto info = scene(id))
            scenes.push_back(*info);
    }
    return scenes;
}

std::optional<SceneInfo> Scenes::scene(int id) const
{
    ICollection* const collection = collectionOf(m_root);
    IBox* const box = boxOf(collection, id);
    if (!box)
        return std::nullopt;
    SceneInfo info;
    info.id = id;
    info.name = box->name();
    info.global = box->isGlobalBox();
    info.slot = info.global ? -1 : slotIn(collection, id);
    // The ID is known to be non-negative here, so a live or preview ID of -1 matches no scene.
    info.live = collection->liveBoxID() == id;
    info.preview = collection->previewBoxID() == id;
    info.muted = box->isMuted();
    info.hidden = box->isHidden();
    return info;
}

bool Scenes::exists(int id) const
{
    return boxOf(collectionOf(m_root), id) != nullptr;
}

int Scenes::globalID() const
{
    ICollection* const collection = collectionOf(m_root);
    IBox* const global = collection ? collection->globalBox() : nullptr;
    return global ? global->id() : -1;
}

int Scenes::liveID() const
{
    ICollection* const collection = collectionOf(m_root);
    return collection ? collection->liveBoxID() : -1;
}

int Scenes::previewID() const
{
    ICollection* const collection = collectionOf(m_root);
    return collection ? collection->previewBoxID() : -1;
}

std::vector<int> Scenes::slotIDs() const
{
    ICollection* const collection = collectionOf(m_root);
    // Without a collection the caller still gets a full row of slots, all empty.
    return collection ? collection->allBoxIDs() : std::vector<int>(std::size_t(slotLimit), -1);
}

int Scenes::tileCount() const
{
    ICollection* const collection = collectionOf(m_root);
    return collection ? int(collection->count()) : 0;
}

int Scenes::idAt(int slot) const
{
    ICollection* const collection = collectionOf(m_root);
    if (!collection || slot < 0 || slot >= slotLimit)
        return -1;
    return collection->idAtIndex(std::size_t(slot));
}

int Scenes::slotOf(int id) const
{
    return slotIn(collectionOf(m_root), id);
}

int Scenes::add(int slot)
{
    ICollection* const collection = collectionOf(m_root);
    if (!collection || slot < 0 || slot >= slotLimit)
        return -1;
    return collection->createBoxAtIndex(std::size_t(slot));
}

bool Scenes::remove(int id)
{
    ICollection* const collection = collectionOf(m_root);
    IBox* const box = boxOf(collection, id);
    // The global scene sits outside the slots and cannot be removed, previewed or put on air;
    // renaming, muting, hiding and clearing do accept it.
    if (!box || box->isGlobalBox())
        return false;
    collection->removeBoxByID(id);
    return true;
}

bool Scenes::setOrder(std::vector<int> const& ids)
{
    ICollection* const collection = collectionOf(m_root);
    if (!collection || ids.size() > std::size_t(slotLimit))
        return false;
    // The collection ignores an order that does not name each scene once; the check here tells the caller so.
    std::set<int> wanted;
    // Negative entries stand for empty slots and may repeat; a real ID that appears twice is
    // refused.
    for (int const id : ids) {
        if (id < 0)
            continue;
        if (!wanted.insert(id).second)
            return false;
    }
    std::set<int> current;
    for (int const id : collection->allBoxIDs()) {
        if (id >= 0)
            current.insert(id);
    }
    // Both sets must match, so an order can neither drop a scene nor bring in an unknown one. With
    // scenes 3 and 8, the order 8, -1, 3 passes, while 8 alone fails.
    if (wanted != current)
        return false;
    // An unchanged order counts as success without calling the engine.
    if (ids == collection->allBoxIDs())
        return true;
    collection->setBoxOrder(ids);
    return true;
}

bool Scenes::move(int id, int slot)
{
    int const from = slotOf(id);
    if (from < 0 || slot < 0 || slot >= slotLimit)
        return false;
    std::vector<int> ids = slotIDs();
    // Taking the ID out first makes slot its final position. Moving 4 to slot 2 in 4, 7, 9, -1
    // leaves 7, 9, -1 and then gives 7, 9, 4, -1: the entries between the old and new place shift
    // by one, empty slots included.
    ids.erase(ids.begin() + from);
    // After the erase the list is one shorter, so a move to the last slot has no element to insert
    // before and is appended.
    if (std::size_t(slot) >= ids.size())
        ids.push_back(id);
    else
        ids.insert(ids.begin() + slot, id);
    return setOrder(ids);
}

bool Scenes::rename(int id, QString const& name)
{
    IBox* const box = boxOf(collectionOf(m_root), id);
    if (!box)
        return false;
    box->setName(name);
    return true;
}

bool Scenes::setPreview(int id)
{
    ICollection* const collection = collectionOf(m_root);
    IBox* const box = boxOf(collection, id);
    if (!box || box->isGlobalBox())
        return false;
    collection->editBoxWithID(id);
    return true;
}

bool Scenes::cutTo(int id)
{
    ICollection* const collection = collectionOf(m_root);
    IBox* const box = boxOf(collection, id);
    if (!box || box->isGlobalBox())
        return false;
    collection->cutTo(id);
    return true;
}

bool Scenes::transTo(int id)
{
    ICollection* const collection = collectionOf(m_root);
    IBox* const box = boxOf(collection, id);
    if (!box || box->isGlobalBox())
        return false;
    collection->transTo(id);
    return true;
}

bool Scenes::setMuted(int id, bool muted)
{
    IBox* const box = boxOf(collectionOf(m_root), id);
    if (!box)
        return false;
    if (muted)
        box->mute();
    else
        box->unmute();
    return true;
}

bool Scenes::setHidden(int id, bool hidden)
{
    IBox* const box = boxOf(collectionOf(m_root), id);
    if (!box)
        return false;
    box->setHidden(hidden);
    return true;
}

bool Scenes::clear(int id)
{
    IBox* const box = boxOf(collectionOf(m_root), id);
    if (!box)
        return false;
    box->clear();
    return true;
}

core::video::transition::Type Scenes::transitionType() const
{
    ICollection* const collection = collectionOf(m_root);
    core::video::transition::Transition* const transition = collection ? collection->transition() : nullptr;
    return transition ? transition->type() : core::video::transition::Type::Crossfade;
}

std::chrono::milliseconds Scenes::transitionDuration() const
{
    ICollection* const collection = collectionOf(m_root);
    core::video::transition::Transition* const transition = collection ? collection->transition() : nullptr;
    return transition ? transition->duration() : std::chrono::milliseconds(0);
}

void Scenes::setTransitionType(core::video::transition::Type type)
{
    ICollection* const collection = collectionOf(m_root);
    // The value passes through validateType() before it reaches the engine.
    if (core::video::transition::Transition* const transition = collection ? collection->transition() : nullptr)
        transition->setType(core::video::transition::validateType(type));
}

void Scenes::setTransitionDuration(std::chrono::milliseconds duration)
{
    ICollection* const collection = collectionOf(m_root);
    // Negative durations are raised to zero: -50 ms is stored as 0 ms.
    if (core::video::transition::Transition* const transition = collection ? collection->transition() : nullptr)
        transition->setDuration(std::max(duration, std::chrono::milliseconds(0)));
}

QSize Scenes::pictureSize(int id) const
{
    IBox* const box = boxOf(collectionOf(m_root), id);
    return box ? box->previewSize() : QSize();
}

QImage Scenes::picture(int id, QSize const& size) const
{
    IBox* const box = boxOf(collectionOf(m_root), id);
    // An empty tile size or a scene without a picture size yields a null image, so callers should
    // test isNull().
    if (!box || size.isEmpty() || box->previewSize().isEmpty())
        return {};
    // The scene scales its picture while it holds it, so only the tile's size is copied, never the whole frame.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; the fill keeps whatever the scene does not paint
    // transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    box->drawPreview(&painter, QRectF(0, 0, size.width(), size.height()));
    // Painting has to be finished before the image is handed to the caller.
    painter.end();
    return image;
}

int Scenes::objectCount(int id) const
{
    IBox* const box = boxOf(collectionOf(m_root), id);
    // The shared pointer keeps the object list alive while it is counted.
    std::shared_ptr<core::video::ObjectList> const objects = box ? box->objectList() : nullptr;
    return objects ? objects->count() : 0;
}

} // namespace core::facade

#include "moc_scenes.cpp"
