#pragma once

#include "core/facade/objects.h"
#include "libcore/video/objects/i_object_item.h"

#include <QSharedPointer>

namespace core::video::box {
class ICollection;
}

namespace core::facade::detail {

// Follows a drawing object for its step and visibility signals, and the scene that holds it for
// drawingObjectRemoved; the first drawing also starts following the drawing tools and the pen styles. Nothing for
// any other object. The drawing's connections end with the drawing.
void watchDrawing(Objects& objects, int objectId, QSharedPointer<core::video::IObjectItem> const& object,
                  core::video::box::ICollection* boxes);

} // namespace core::facade::detail
