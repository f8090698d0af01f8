#pragma once

#include "core/facade/layers.h"
#include "ui/tools/layer_settings/viewmodel.h"

#include <QRectF>
#include <QSize>

namespace ui::tools::layer_settings {

// What the layer-settings presenter shows of the layer it edits.
class ILayerSettingsView
{
public:
    // The output frame in pixels and the layer's rectangle in fractions of it.
    virtual void showGeometry(QSize const& frame, QRectF const& geometry) = 0;
    virtual void showTransform(core::facade::LayerTransformInfo const& transform) = 0;
    // Percent.
    virtual void showOpacity(double opacity) = 0;
    // 0 to 1.
    virtual void showCornerRadius(float radius) = 0;
    virtual void setGeometryLocked(bool locked) = 0;
    virtual void setNativeSizeButtonVisible(bool visible) = 0;
    virtual void setCropVisible(bool visible) = 0;
    virtual void showSource(viewmodel::Source const& source) = 0;

protected:
    ~ILayerSettingsView() = default;
};

} // namespace ui::tools::layer_settings
