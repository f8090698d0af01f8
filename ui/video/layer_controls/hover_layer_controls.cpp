/*
 * Binds a container widget to one layer, then follows that layer through two signals of the Layers
 * facade: a geometry change moves the container, a source change also settles its visibility
 * again. Binding, pointer state and signals all lead to applyVisibility and updatePosition, which
 * work from the layer ID and the pointer flag kept in Impl.
 */
#include "ui/video/layer_controls/hover_layer_controls.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "ui/helpers/dpi.h"
#include "ui/video/layer_controls/placement.h"

#include <QHBoxLayout>
#include <QPointer>

namespace ui::video {

class HoverLayerControl::Impl : public QObject
{
public:
    explicit Impl(core::facade::Facades* core) : layers(core ? &core->layers() : nullptr) {}

    QPointer<core::facade::Layers> const layers;
    int const marginY = ui::helpers::considerDpiY(8);
    int layerId = 0;
    bool over = false;
    QMetaObject::Connection geometryConnection;
    QMetaObject::Connection sourceConnection;
};

HoverLayerControl::HoverLayerControl(QWidget* parent, core::facade::Facades* core)
    : QWidget(parent), d(std::make_unique<Impl>(core))
{
    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ui::helpers::considerDpiX(8));
    layout->addStretch(1);
    applyVisibility();
}

HoverLayerControl::~HoverLayerControl() = default;

void HoverLayerControl::applyVisibility()
{
    setVisible(d->layerId != 0 && d->over);
}

void HoverLayerControl::setLayer(int layerId)
{
    // Drops the links to the former layer first; otherwise each rebinding would add another pair
    // of connections and the old layer would still move the control.
    disconnect(d->geometryConnection);
    disconnect(d->sourceConnection);
    // An ID the facade does not know is stored as 0, so layer() then reports an unbound control.
    d->layerId = d->layers && d->layers->layer(layerId) ? layerId : 0;
    if (!d->layerId) {
        hide();
        return;
    }
    int const bound = d->layerId;
    d->geometryConnection = connect(d->layers, &core::facade::Layers::geometryChanged, d.get(), [this, bound](int id) {
        if (id == bound)
            updatePosition();
    });
    // Queued: the source that came in has finished its switch when the control looks again.
    d->sourceConnection = connect(
        d->layers, &core::facade::Layers::sourceChanged, d.get(),
        [this, bound](int id) {
            if (id != bound)
                return;
            applyVisibility();
            updatePosition();
        },
        Qt::QueuedConnection);
    applyVisibility();
    updatePosition();
}

int HoverLayerControl::layer() const
{
    return d->layerId;
}

void HoverLayerControl::setMouseOverLayer(bool over)
{
    if (over == d->over)
        return;
    d->over = over;
    applyVisibility();
    updatePosition();
}

void HoverLayerControl::updatePosition()
{
    std::optional<core::facade::LayerInfo> const info =
        d->layers && d->layerId ? d->layers->layer(d->layerId) : std::nullopt;
    if (!info)
        return;
    QRect const rect = helper::layerGeometryToScreenGeometry(info->geometry, parentWidget());
    // A QRect of zero width has right = left - 1, so an empty layer leaves the container where it
    // was.
    if (rect.left() > rect.right() || rect.top() > rect.bottom())
        return;
    QSize const hint = sizeHint();
    // right - left is the width less one, hence the + 1: a layer at 100 of width 400 and a hint of
    // 100 give 100 + (499 - 100 - 100 + 1) / 2 = 250.
    int const x = rect.left() + (rect.right() - rect.left() - hint.width() + 1) / 2;
    // The margin applies only if the hint is at least as tall as the margin; a lower container
    // sits flush with the layer's top edge.
    int const y = d->marginY <= hint.height() ? rect.top() + d->marginY : rect.top();
    move(x, y);
}

} // namespace ui::video

#include "moc_hover_layer_controls.cpp"
