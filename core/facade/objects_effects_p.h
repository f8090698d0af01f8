#pragma once

#include "core/facade/objects.h"
#include "libcore/video/objects/i_object_item.h"

#include <QSharedPointer>

namespace core::facade::detail {

// Follows the effects of an effect stack object for effectsEnabledChanged; nothing for any other object. The
// connections end with the stack, which the object owns.
void watchEffectStack(Objects& objects, int objectId, QSharedPointer<core::video::IObjectItem> const& object);

} // namespace core::facade::detail
