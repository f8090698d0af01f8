#pragma once

// Inside the facades' library only: how the Layers facade's bodies kept in files of their own reach its layers.

#include "core/facade/layers.h"

#include <QSharedPointer>

namespace core::video::layer {
class ILayer;
}

namespace core::facade::detail {

struct LayersAccess
{
    // The living layer of the facade's ID, else null.
    static QSharedPointer<core::video::layer::ILayer> find(Layers const& layers, int layerId);
};

} // namespace core::facade::detail
