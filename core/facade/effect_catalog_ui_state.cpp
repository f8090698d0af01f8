// The effect catalogue facade's answers for the interface's stored effects panel state.

#include "core/core/core.h"
#include "core/facade/effect_catalog.h"
#include "core/facade/objects_effects_p.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/effects/stack.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/objects/object_items.h"

namespace core::facade {

// Merges the stack IDs of the listed boxes and the global box into one set, so an ID met twice is
// kept once: stacks answering 7, 0 and 7 give {7}. Without a video core or a box collection the
// set is empty.
std::set<int> EffectCatalog::allStackStoreKeys() const
{
    std::set<int> keys;
    core::video::ICore* const video = detail::ObjectsAccess::root(objectsFacade()).videoCore();
    core::video::box::ICollection* const boxes = video ? video->boxCollection() : nullptr;
    if (!boxes)
        return keys;
    auto const collect = [&keys](core::video::box::IBox* box) {
        if (!box)
            return;
        for (QSharedPointer<core::video::IObjectItem> const& object : box->objects()) {
            // An item of another kind fails the cast and is skipped like one without a stack.
            auto* const item = dynamic_cast<core::video::EffectsObjectItem*>(object.data());
            QSharedPointer<core::video::effects::Stack> const stack = item ? item->effectsStack() : nullptr;
            // The same bound as in stackStoreKey, which answers -1 for such an ID.
            if (stack && stack->ID() > 0)
                keys.insert(stack->ID());
        }
    };
    for (int const sceneId : boxes->allBoxIDs())
        collect(boxes->boxByID(sceneId));
    collect(boxes->globalBox());
    return keys;
}

} // namespace core::facade
