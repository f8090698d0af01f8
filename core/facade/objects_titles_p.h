#pragma once

#include "core/facade/objects.h"
#include "libcore/video/objects/i_object_item.h"

#include <QSharedPointer>

namespace core::video::box {
class ICollection;
}

namespace core::facade::detail {

// Follows the titles model of a lower third object for the title signals, and the scene that holds it for
// titleObjectRemoved; nothing for any other object. The model connections end with the model, which the object owns.
void watchTitles(Objects& objects, int objectId, QSharedPointer<core::video::IObjectItem> const& object,
                 core::video::box::ICollection* boxes);

} // namespace core::facade::detail
