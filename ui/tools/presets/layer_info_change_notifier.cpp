/*
 * Watches one layer, announces when its name or source changes, and composes the text that stands
 * for it. setLayer() moves the facade connections to the new layer and remembers its active item;
 * onSourceChanged() compares later reports with that item to decide whether the name changed too.
 * The texts are not cached: name() and sourceName() ask the facade on each call.
 */
#include "ui/tools/presets/layer_info_change_notifier.h"

#include "core/facade/layers.h"
#include "ui/helpers/language_change_watch.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <optional>

namespace ui::tools::presets {

namespace {

std::optional<core::facade::LayerInfo> infoOf(core::facade::Layers const* layers, int layerId)
{
    return layers && layerId ? layers->layer(layerId) : std::nullopt;
}

} // namespace

// The name of an empty layer or a playlist is translated. The watch calls from the event loop, as the layer's own
// changes are announced.
LayerInfoChangeNotifier::LayerInfoChangeNotifier()
    : m_language(std::make_unique<ui::LanguageChangeWatch>([this] { emit nameChanged(); }))
{}

LayerInfoChangeNotifier::~LayerInfoChangeNotifier() = default;

void LayerInfoChangeNotifier::setLayer(core::facade::Layers* layers, int layerId)
{
    // Without a facade any ID becomes 0, so going from (null, 3) to (null, 5) counts as no change
    // and emits nothing.
    if (!layers)
        layerId = 0;
    if (layers == m_layers && layerId == m_layerId)
        return;
    // Left connected, a second layer on the same facade would have each change announced twice.
    disconnect(m_source);
    disconnect(m_renamed);
    m_layers = layers;
    m_layerId = layerId;
    // Queued, so that a switch or a rename is announced on the next turn of the event loop, never inside it.
    if (m_layers && m_layerId) {
        m_source = connect(m_layers, &core::facade::Layers::sourceChanged, this,
                           &LayerInfoChangeNotifier::onSourceChanged, Qt::QueuedConnection);
        m_renamed = connect(
            m_layers, &core::facade::Layers::activeItemRenamed, this,
            [this](int renamed) {
                if (renamed == m_layerId)
                    emit nameChanged();
            },
            Qt::QueuedConnection);
    }
    std::optional<core::facade::LayerInfo> const info = infoOf(m_layers, m_layerId);
    m_item = info ? info->activeItem : -1;
    // Emitted inside this call, unlike the queued reports; m_item is already up to date for slots
    // that call back.
    emit nameChanged();
    emit sourceChanged();
}

int LayerInfoChangeNotifier::layerId() const
{
    return m_layers ? m_layerId : 0;
}

void LayerInfoChangeNotifier::onSourceChanged(int layerId)
{
    // A call queued before a disconnect can still arrive, carrying the former layer's ID.
    if (layerId != m_layerId || !m_layerId)
        return;
    std::optional<core::facade::LayerInfo> const info = infoOf(m_layers, m_layerId);
    int const item = info ? info->activeItem : -1;
    if (item != m_item) {
        m_item = item;
        emit nameChanged();
    }
    emit sourceChanged();
}

QString LayerInfoChangeNotifier::name() const
{
    std::optional<core::facade::LayerInfo> const info = infoOf(m_layers, m_layerId);
    QString const full = sourceName();
    if (!info || info->playlist || info->activeItem < 0)
        return full;
    QFileInfo const file(full);
    // An existing file shows without its folder, "/clips/intro.mp4" as "intro.mp4"; other names
    // stay whole.
    return file.isFile() ? file.fileName() : full;
}

QString LayerInfoChangeNotifier::sourceName() const
{
    std::optional<core::facade::LayerInfo> const info = infoOf(m_layers, m_layerId);
    // Tested first, so a playlist with no active item still reads as a playlist.
    if (info && info->playlist)
        return QCoreApplication::translate("Mix", "Playlist");
    if (!info || info->activeItem < 0)
        return QCoreApplication::translate("PresetsTab", "Empty layer");
    return info->name;
}

} // namespace ui::tools::presets

#include "moc_layer_info_change_notifier.cpp"
