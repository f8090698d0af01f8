#include "core/facade/objects_effects_p.h"

#include "libcore/video/effects/stack.h"
#include "libcore/video/objects/object_items.h"

namespace core::facade::detail {

void watchEffectStack(Objects& objects, int objectId, QSharedPointer<core::video::IObjectItem> const& object)
{
    auto* const item = dynamic_cast<core::video::EffectsObjectItem*>(object.data());
    QSharedPointer<core::video::effects::Stack> const stack = item ? item->effectsStack() : nullptr;
    if (!stack)
        return;
    // Queued, and read where it arrives: an effect can come onto the stack from the catalogue's worker, and the
    // object may have left its scene by then (its ID then answers false).
    auto const report = [&objects, objectId] {
        emit objects.effectsEnabledChanged(objectId, objects.anyEffectEnabled(objectId));
    };
    using core::video::effects::IStack;
    QObject::connect(stack.data(), &IStack::itemAdded, &objects, report, Qt::QueuedConnection);
    QObject::connect(stack.data(), &IStack::itemRemoved, &objects, report, Qt::QueuedConnection);
    QObject::connect(stack.data(), &IStack::itemEnabled, &objects, report, Qt::QueuedConnection);
}

QSharedPointer<core::video::effects::Stack> effectStackOf(Objects const& objects, int objectId)
{
    QSharedPointer<core::video::IObjectItem> const object = ObjectsAccess::find(objects, objectId);
    auto* const item = dynamic_cast<core::video::EffectsObjectItem*>(object.data());
    return item ? item->effectsStack() : nullptr;
}

} // namespace core::facade::detail
