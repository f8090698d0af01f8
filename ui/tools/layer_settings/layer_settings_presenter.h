#pragma once

#include "core/facade/sources.h"
#include "ui/tools/layer_settings/viewmodel.h"

#include <QList>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::tools::layer_settings {

class ILayerSettingsView;

// Follows the layer selected in the scene being edited (by the Layers facade's ID), shows it on the view and carries
// every edit of the view to it. It starts without a layer, holds each newly selected one, and keeps the last one
// while nothing is selected; a layer that leaves its scene, or that the engine lets go, is held no more. Without a
// layer every edit is ignored.
class LayerSettingsPresenter
{
public:
    // The view is not owned and outlives the presenter; null facades show and drive nothing.
    LayerSettingsPresenter(ILayerSettingsView* view, core::facade::Facades* core);
    ~LayerSettingsPresenter();

    LayerSettingsPresenter(LayerSettingsPresenter const&) = delete;
    LayerSettingsPresenter& operator=(LayerSettingsPresenter const&) = delete;

    // Ends the editing of the scene's layers and objects.
    void stopEdit();
    // The layer's playlist becomes these sources, which play.
    void changeSource(QList<core::facade::SourceChoice> const& sources);
    // Output pixels: left, top, width and height.
    void setGeometry(int x, int y, int width, int height);
    void changeRotation(viewmodel::RotateDirection direction);
    void flipHorizontal();
    void flipVertical();
    // A value of viewmodel::enumScaleBehaviors(); others are ignored.
    void setScaleBehavior(int behavior);
    // Whole percent: zoom 100 to 400, corner radius and opacity 0 to 100.
    void setZoomValue(int percent);
    void setCornerRadius(int percent);
    void setOpacity(int percent);
    // The layer takes its source's own size.
    void fitLayer();

    // The Layers facade's ID of the layer edited; 0 while there is none.
    int layer() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::layer_settings
