/*
 * Holds the id of one layer, 0 for none, and announces when it may have changed. A selection
 * change computes the id afresh, while the two signals of the Layers facade can only clear it. A
 * cleared layer therefore comes back only with the next selection signal.
 */
#include "ui/video/ballooned/edited_layer.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "ui/helpers/video_layer_watcher.h"

#include <optional>

namespace ui::video::ballooned {

EditedLayer::EditedLayer(core::facade::Facades* core) : m_core(core), m_watcher(new helpers::VideoLayerWatcher(core))
{
    m_watcher->setParent(this);
    connect(m_watcher, &helpers::VideoLayerWatcher::activeLayerChanged, this, &EditedLayer::follow);
    if (m_core) {
        core::facade::Layers* const layers = &m_core->layers();
        connect(layers, &core::facade::Layers::layerGone, this, [this](int layerId) {
            if (layerId == m_id && m_id != 0) {
                m_id = 0;
                emit changed();
            }
        });
        connect(layers, &core::facade::Layers::layersChanged, this, [this] {
            if (m_id != 0 && !inScene(m_id)) {
                m_id = 0;
                emit changed();
            }
        });
    }
    // Set without emitting changed(), as nobody can be connected yet; the owner reads id() once
    // after construction.
    int const selected = m_watcher->activeLayer();
    m_id = inScene(selected) ? selected : 0;
}

EditedLayer::~EditedLayer() = default;

void EditedLayer::follow()
{
    int const selected = m_watcher->activeLayer();
    m_id = inScene(selected) ? selected : 0;
    emit changed();
}

bool EditedLayer::inScene(int layerId) const
{
    if (!m_core || layerId == 0)
        return false;
    std::optional<core::facade::LayerInfo> const info = m_core->layers().layer(layerId);
    // A layer the facade does not know, or one with a negative scene ID, counts as outside any
    // scene.
    return info && info->sceneId >= 0;
}

} // namespace ui::video::ballooned

#include "moc_edited_layer.cpp"
