#include "ui/helpers/video_layer_watcher.h"

#include "libcore/video/box/i_collection.h"
#include "libcore/video/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/object_controller.h"

namespace ui::helpers {

VideoLayerWatcher::VideoLayerWatcher(core::video::ICore* core) : m_core(core) {}

QSharedPointer<core::video::layer::ILayer> VideoLayerWatcher::activeLayer() const
{
    core::video::box::ICollection* const collection = m_core ? m_core->boxCollection() : nullptr;
    core::video::ObjectController* const controller = collection ? collection->objectController() : nullptr;
    return controller ? controller->selectedLayer() : nullptr;
}

} // namespace ui::helpers
