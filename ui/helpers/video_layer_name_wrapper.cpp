/*
 * Follows one layer's name, passing on the facade's change signal for that layer and signalling
 * too when another layer is chosen.
 */
#include "ui/helpers/video_layer_name_wrapper.h"

#include "core/facade/layers.h"

#include <QCoreApplication>
#include <QPointer>

namespace ui::helpers {

struct VideoLayerNameWrapper::Impl
{
    // Becomes null when the facade is destroyed, after which the name is empty.
    QPointer<core::facade::Layers> layers;
    int layer = 0;
};

VideoLayerNameWrapper::VideoLayerNameWrapper(core::facade::Layers* layers) : d(std::make_unique<Impl>())
{
    d->layers = layers;
    if (layers)
        connect(layers, &core::facade::Layers::nameChanged, this, [this](int layerId) {
            // The ID is read when the signal arrives, so one connection serves whichever layer is
            // followed.
            if (d->layer != 0 && layerId == d->layer)
                emit nameChanged();
        });
}

VideoLayerNameWrapper::~VideoLayerNameWrapper() = default;

void VideoLayerNameWrapper::setLayer(int layerId)
{
    if (layerId == d->layer)
        return;
    d->layer = layerId;
    emit nameChanged();
}

QString VideoLayerNameWrapper::nameForLayer() const
{
    // No facade, no layer chosen and an ID the facade has no layer for all end as nullopt.
    auto const layer = d->layers && d->layer ? d->layers->layer(d->layer) : std::nullopt;
    if (!layer)
        return QString();
    if (!layer->name.isEmpty())
        return layer->name;
    return QCoreApplication::translate("PresetsTab", "Empty layer");
}

} // namespace ui::helpers

#include "moc_video_layer_name_wrapper.cpp"
