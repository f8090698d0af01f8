// The Layers facade's colour adjustment, corner radius and opacity of a layer.

#include "core/facade/layers.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/palette.h"

#include <QWeakPointer>

namespace core::facade {

namespace {

using core::video::layer::ILayer;

// Together with enginePaletteOf this has to cover the same fields. One copied in only one
// direction would be lost when a caller reads a palette, changes a value and sets it back.
LayerPalette paletteInfoOf(core::video::Palette const& palette)
{
    LayerPalette info;
    info.greyscale = palette.grayscale;
    info.brightness = palette.brightness;
    info.contrast = palette.contrast;
    info.saturation = palette.saturation;
    info.red = palette.redIntensity;
    info.green = palette.greenIntensity;
    info.blue = palette.blueIntensity;
    return info;
}

core::video::Palette enginePaletteOf(LayerPalette const& info)
{
    // Starts from a default palette, not from the layer's present one, so a field not copied below
    // would go back to its default at each set.
    core::video::Palette palette;
    palette.grayscale = info.greyscale;
    palette.brightness = info.brightness;
    palette.contrast = info.contrast;
    palette.saturation = info.saturation;
    palette.redIntensity = info.red;
    palette.greenIntensity = info.green;
    palette.blueIntensity = info.blue;
    return palette;
}

} // namespace

std::optional<LayerPalette> Layers::palette(int layerId) const
{
    QSharedPointer<ILayer> const layer = livingLayer(layerId);
    if (!layer)
        return std::nullopt;
    return paletteInfoOf(layer->palette());
}

// Replaces all seven values at once; to change one, a caller starts from what palette() returns.
bool Layers::setPalette(int layerId, LayerPalette const& palette)
{
    QSharedPointer<ILayer> const layer = livingLayer(layerId);
    if (!layer)
        return false;
    // The layer clamps the values itself.
    layer->setPalette(enginePaletteOf(palette));
    return true;
}

std::optional<float> Layers::cornerRadius(int layerId) const
{
    QSharedPointer<ILayer> const layer = livingLayer(layerId);
    if (!layer)
        return std::nullopt;
    return layer->cornerRadius();
}

bool Layers::setCornerRadius(int layerId, float radius)
{
    // The layer stores any radius; outside 0 to 1 it has no meaning (and NaN compares unequal to every bound).
    if (!(radius >= 0.0f && radius <= 1.0f))
        return false;
    QSharedPointer<ILayer> const layer = livingLayer(layerId);
    if (!layer)
        return false;
    layer->setCornerRadius(radius);
    return true;
}

std::optional<int> Layers::opacity(int layerId) const
{
    QSharedPointer<ILayer> const layer = livingLayer(layerId);
    if (!layer)
        return std::nullopt;
    return layer->opacity();
}

bool Layers::setOpacity(int layerId, int opacity)
{
    // Both ends are accepted, while -1 and 101 are refused, not clamped. The false is the same as
    // for a layer gone, and the layer keeps its opacity.
    if (opacity < 0 || opacity > 100)
        return false;
    QSharedPointer<ILayer> const layer = livingLayer(layerId);
    if (!layer)
        return false;
    layer->setOpacity(opacity);
    return true;
}

// The values as the layer holds them when the report arrives (queued when the layer reports from another thread); a
// layer gone meanwhile says nothing.
void Layers::connectLooks(int layerId)
{
    // A queued signal can carry a LayerPalette only once the type is registered; the static does
    // that at the first call alone.
    static int const paletteType = qRegisterMetaType<core::facade::LayerPalette>();
    Q_UNUSED(paletteType);
    QSharedPointer<ILayer> const layer = livingLayer(layerId);
    if (!layer)
        return;
    QWeakPointer<ILayer> const weak = layer.toWeakRef();
    // Every call adds three new connections, so this is to be called once per layer; a second call
    // would make each change emit twice.
    connect(layer.data(), &ILayer::paletteChanged, this, [this, weak, layerId] {
        if (QSharedPointer<ILayer> const living = weak.toStrongRef())
            emit paletteChanged(layerId, paletteInfoOf(living->palette()));
    });
    connect(layer.data(), &ILayer::cornerRadiusChanged, this, [this, weak, layerId] {
        if (QSharedPointer<ILayer> const living = weak.toStrongRef())
            emit cornerRadiusChanged(layerId, living->cornerRadius());
    });
    // The value is read on delivery, not when the layer signals. If the opacity goes to 40 and
    // then 70 before two queued reports are handled, both emit 70.
    connect(layer.data(), &ILayer::opacityChanged, this, [this, weak, layerId] {
        if (QSharedPointer<ILayer> const living = weak.toStrongRef())
            emit opacityChanged(layerId, living->opacity());
    });
}

} // namespace core::facade
