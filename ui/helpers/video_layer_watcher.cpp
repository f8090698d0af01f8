#include "ui/helpers/video_layer_watcher.h"

#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/object_controller.h"

namespace ui::helpers {

namespace {

core::video::ObjectController* objectController(core::video::ICore* core)
{
    core::video::box::ICollection* const collection = core ? core->boxCollection() : nullptr;
    return collection ? collection->objectController() : nullptr;
}

} // namespace

VideoLayerWatcher::VideoLayerWatcher(core::video::ICore* core) : m_core(core)
{
    if (core::video::ObjectController* const controller = objectController(m_core))
        connect(controller, &core::video::ObjectController::selectionChanged, this,
                &VideoLayerWatcher::onSelectionChanged);
    noLayer = activeLayer().isNull();
}

QSharedPointer<VideoLayerWatcher::LayerInterface> VideoLayerWatcher::activeLayer() const
{
    core::video::ObjectController* const controller = objectController(m_core);
    return controller ? controller->selectedLayer() : nullptr;
}

void VideoLayerWatcher::onSelectionChanged()
{
    QSharedPointer<LayerInterface> const layer = activeLayer();
    // Panels clear themselves once when the selection empties; further empty changes would only repeat that.
    if (!layer && noLayer)
        return;
    noLayer = layer.isNull();
    emit activeLayerChanged(layer);
}

} // namespace ui::helpers

#include "moc_video_layer_watcher.cpp"
