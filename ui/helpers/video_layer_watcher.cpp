#include "ui/helpers/video_layer_watcher.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"

namespace ui::helpers {

VideoLayerWatcher::VideoLayerWatcher(core::facade::Facades* core) : m_core(core)
{
    if (m_core)
        connect(&m_core->layers(), &core::facade::Layers::selectionChanged, this,
                &VideoLayerWatcher::onSelectionChanged);
    noLayer = activeLayer() == 0;
}

int VideoLayerWatcher::activeLayer() const
{
    return m_core ? m_core->layers().selectedLayer() : 0;
}

void VideoLayerWatcher::onSelectionChanged(int layerId)
{
    // Panels clear themselves once when the selection empties; further empty changes would only repeat that.
    if (layerId == 0 && noLayer)
        return;
    noLayer = layerId == 0;
    emit activeLayerChanged(layerId);
}

} // namespace ui::helpers

#include "moc_video_layer_watcher.cpp"
