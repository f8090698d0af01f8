#pragma once

#include "core/facade/objects.h"
#include "libcore/video/objects/i_object_item.h"

#include <QSharedPointer>

namespace core::video::box {
class ICollection;
}

namespace core::facade::detail {

// Follows the members of a time object for timeMemberChanged, and the scene that holds it for timeObjectRemoved;
// nothing for any other object. The member connections end with the members, which the object owns.
void watchTime(Objects& objects, int objectId, QSharedPointer<core::video::IObjectItem> const& object,
               core::video::box::ICollection* boxes);

} // namespace core::facade::detail
