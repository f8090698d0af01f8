// The effect catalogue facade's store key of an object's effect stack.

#include "core/facade/effect_catalog.h"
#include "core/facade/objects_effects_p.h"
#include "libcore/video/effects/stack.h"

namespace core::facade {

int EffectCatalog::stackStoreKey(int objectId) const
{
    QSharedPointer<core::video::effects::Stack> const stack = detail::effectStackOf(objectsFacade(), objectId);
    if (!stack)
        return -1;
    int const key = stack->ID();
    return key > 0 ? key : -1;
}

} // namespace core::facade
