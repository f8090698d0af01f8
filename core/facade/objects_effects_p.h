#pragma once

#include "core/facade/objects.h"
#include "libcore/video/objects/i_object_item.h"

#include <QSharedPointer>

namespace core::video::box {
class ICollection;
}
namespace core::video::effects {
class Stack;
}

namespace core::facade::detail {

// For the other facades: the engine object of an Objects ID, while a scene holds it.
struct ObjectsAccess
{
    static QSharedPointer<core::video::IObjectItem> find(Objects const& objects, int objectId);
    // The engine root the facade was made over.
    static core::Core& root(Objects const& objects);
};

// Emits `leaving` with the ID, once, when no scene holds the object any longer (its scene's list changed without it,
// or the scene went); nothing without scenes.
void watchLeaving(Objects& objects, int objectId, QSharedPointer<core::video::IObjectItem> const& object,
                  core::video::box::ICollection* boxes, void (Objects::*leaving)(int));

// The effect stack of the object of the ID, while a scene holds it; null for any other object.
QSharedPointer<core::video::effects::Stack> effectStackOf(Objects const& objects, int objectId);

// Follows the effects of an effect stack object for effectsEnabledChanged; nothing for any other object. The
// connections end with the stack, which the object owns.
void watchEffectStack(Objects& objects, int objectId, QSharedPointer<core::video::IObjectItem> const& object);

// Follows a text object for the text signals; nothing for any other object. The connections end with the text.
void watchText(Objects& objects, int objectId, QSharedPointer<core::video::IObjectItem> const& object);

} // namespace core::facade::detail
