// The Layers facade's answers for the layer-settings panel: whether a layer is at its source's own size.

#include "core/facade/layers.h"
#include "libcore/video/layer/i_layer.h"

#include <QString>
#include <QWeakPointer>

namespace core::facade {

namespace {

using core::video::layer::ILayer;

// The name of the child of the facade that passes on one layer's native-size reports; it goes with the layer.
QString nativeSizeWatchName(int layerId)
{
    return QStringLiteral("nativeSizeWatch:%1").arg(layerId);
}

} // namespace

std::optional<bool> Layers::isNativeSize(int layerId) const
{
    QSharedPointer<ILayer> const layer = livingLayer(layerId);
    if (!layer)
        return std::nullopt;
    auto* const self = const_cast<Layers*>(this);
    QString const name = nativeSizeWatchName(layerId);
    if (!self->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) {
        // The layer measures itself while the video thread draws it: its report arrives here queued, and is read
        // again on this thread, so that a report overtaken by a later one says what the layer holds now.
        auto* const watch = new QObject(self);
        watch->setObjectName(name);
        QWeakPointer<ILayer> const weak = layer.toWeakRef();
        connect(layer.data(), &ILayer::nativeSizeChanged, watch, [self, weak, layerId](bool) {
            if (QSharedPointer<ILayer> const living = weak.toStrongRef())
                emit self->nativeSizeChanged(layerId, living->isNativeSize());
        });
        connect(layer.data(), &QObject::destroyed, watch, &QObject::deleteLater);
    }
    return layer->isNativeSize();
}

} // namespace core::facade
