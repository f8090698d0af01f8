/*
 * Keeps a mutex-guarded list of shared overlay objects and runs queries and painting over it.
 * Methods that change the list lock only around the list operation and emit `changed` once the
 * lock is gone. Those that call into the objects first take a snapshot, whose shared pointers keep
 * each object alive even if it is removed from the list meanwhile. Deleting by object goes through
 * getIndex to the overload taking an index, which fetches the object, notifies it and then removes
 * it.
 */
#include "libcore/video/objects/object_list.h"

#include "libcore/video/objects/object_items.h"

#include <QList>
#include <mutex>

#include <algorithm>
#include <vector>

namespace core::video {

using ObjectPtr = QSharedPointer<IObjectItem>;

struct ObjectList::Impl
{
    // Guards objects: the UI thread changes the list while the video thread draws it.
    mutable std::mutex mutex;
    QList<ObjectPtr> objects;

    // A copy of its own, not one sharing the list's data: Qt's implicit sharing would otherwise let the drawing
    // thread detach, and read the nodes, outside the lock.
    std::vector<ObjectPtr> snapshot() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::vector<ObjectPtr>(objects.cbegin(), objects.cend());
    }
};

ObjectList::ObjectList() : d(std::make_unique<Impl>()) {}

ObjectList::~ObjectList() = default;

void ObjectList::appendObject(ObjectPtr object)
{
    if (!object)
        return;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->objects.append(std::move(object));
    }
    // Emitted after the inner scope ends: std::mutex is not recursive, so a directly connected
    // slot that calls count() or getObject() would deadlock if the lock were still held.
    emit changed();
}

void ObjectList::moveObject(ObjectPtr object, int index)
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        int const from = d->objects.indexOf(object);
        if (from < 0)
            return;
        // The object was found, so the list has at least one entry and the upper limit is never
        // negative. With four objects, index 9 becomes 3 and index -2 becomes 0.
        int const to = std::max(0, std::min(index, d->objects.count() - 1));
        if (from == to)
            return;
        d->objects.move(from, to);
    }
    emit changed();
}

void ObjectList::deleteObject(ObjectPtr object)
{
    // An absent object gives -1, for which getObject returns null, so the other overload stops
    // before notifying or emitting.
    deleteObject(getIndex(object));
}

void ObjectList::deleteObject(int index)
{
    ObjectPtr const object = getObject(index);
    if (!object)
        return;
    // Told outside the lock: what it clears has locks of its own, and it may be drawn meanwhile.
    object->beforeDeleteObject();
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        // Removed by pointer, not by index, because the list was unlocked during the notification
        // and positions may have shifted. If the object has gone by then, this call emits nothing.
        if (!d->objects.removeOne(object))
            return;
    }
    emit changed();
}

ObjectPtr ObjectList::getObject(int index) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return index >= 0 && index < d->objects.count() ? d->objects.at(index) : ObjectPtr();
}

int ObjectList::getIndex(ObjectPtr object) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->objects.indexOf(object);
}

int ObjectList::count() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->objects.count();
}

bool ObjectList::hasVisibleObjects() const
{
    // The loop keeps the temporary vector alive until it ends, and isVisible() runs without the
    // list's lock.
    for (ObjectPtr const& object : d->snapshot()) {
        if (object->isVisible())
            return true;
    }
    return false;
}

bool ObjectList::hasObjects(IObjectItem::Type type) const
{
    for (ObjectPtr const& object : d->snapshot()) {
        if (object->type() == type && object->isVisible())
            return true;
    }
    return false;
}

bool ObjectList::canPassObject() const
{
    std::vector<ObjectPtr> const objects = d->snapshot();
    if (objects.empty())
        return false;
    int effectCount = 0;
    bool clockDisabled = false;
    bool textEnabled = false;
    // For each kind the last object of the list decides.
    for (ObjectPtr const& object : objects) {
        switch (object->type()) {
        case IObjectItem::Type::EffectStack:
            if (auto* item = dynamic_cast<EffectsObjectItem*>(object.data()))
                effectCount = item->effectsCount();
            break;
        case IObjectItem::Type::Time:
            if (auto* item = dynamic_cast<TimeObjectItem*>(object.data()))
                clockDisabled = item->isTimeDisabled();
            break;
        case IObjectItem::Type::Text:
            if (auto* item = dynamic_cast<TextObjectItem*>(object.data()))
                textEnabled = item->isTextEnabled();
            break;
        default:
            break;
        }
    }
    // A disabled clock, an effect stack with 0 effects and a text switched off give true; one
    // effect makes it false.
    return !textEnabled && effectCount < 1 && clockDisabled;
}

void ObjectList::draw(QImage* image, effects::VideoBoxEffectContext* context, QSize const& resolution)
{
    for (ObjectPtr const& object : d->snapshot()) {
        switch (object->type()) {
        case IObjectItem::Type::EffectStack:
            if (auto* item = dynamic_cast<EffectsObjectItem*>(object.data()))
                item->setVideoBoxContext(context);
            break;
        case IObjectItem::Type::Draw:
            if (auto* item = dynamic_cast<DrawObjectItem*>(object.data()))
                item->setResolution(resolution);
            break;
        default:
            break;
        }
        // Comes after the switch so that effects and drawings already have this frame's context or
        // resolution when they paint.
        object->draw(image);
    }
}

void ObjectList::drawForUser(QPainter* painter, QRectF const& previewRect) const
{
    // One snapshot serves all five passes, so a concurrent move or removal cannot make an object
    // appear twice or drop out between them.
    std::vector<ObjectPtr> const objects = d->snapshot();
    for (IObjectItem::Type const type : {IObjectItem::Type::EffectStack, IObjectItem::Type::Text,
                                         IObjectItem::Type::Draw, IObjectItem::Type::Time, IObjectItem::Type::Title}) {
        for (ObjectPtr const& object : objects) {
            if (object->type() == type)
                object->drawForUser(painter, previewRect);
        }
    }
}

} // namespace core::video

#include "moc_object_list.cpp"
