#pragma once

#include "libcore/video/mouse/portion.h"

#include <QRectF>

namespace core::video::layout {

// What a layout may do with one of the things it arranges. Geometries are in normalised box coordinates: (0, 0)
// is the top-left corner of the box's frame, (1, 1) its bottom-right one; items may reach beyond the frame.
// Layouts hold items by shared pointers and compare them by the pointer.
class ILayoutItem
{
public:
    virtual QRectF geometry() const = 0;
    virtual void setGeometry(QRectF const& geometry) = 0;
    // The item placed by the layout's own rule (a split mode's cell, a default slot, the whole frame) rather than by
    // the user's drag: an item that refuses the user's moves (a locked layer) still takes it, and keeps its lock.
    virtual void placeByLayout(QRectF const& geometry) { setGeometry(geometry); }
    // The rectangle changed so that the item keeps its own aspect ratio while the portion is dragged; the item's
    // geometry stays as it is.
    virtual QRectF correctGeometryWithAspectRatio(QRectF const& geometry, mouse::Portion portion) = 0;
    // Hidden items are neither hit-tested nor outlined by the layouts.
    virtual void setHidden(bool hidden) = 0;
    virtual bool isHidden() const = 0;

protected:
    // Items are owned and destroyed through their own class, never through this interface.
    ~ILayoutItem() = default;
};

} // namespace core::video::layout
