#pragma once

#include "ui/containers/drag_and_drop/dragable_abstract.h"
#include "ui/tools/presets/types.h"
#include "ui/services.h"

namespace core::facade {
class Facades;
}

namespace ui::tools::presets {

// One row of a preset's layer list. Its body hosts the panel that suits the layer's current source (standard,
// pageable, movie or playlist) and swaps it when the source or the playlist mode calls for another kind; under a
// playlist layer the layer's playlist view hangs below the body and opens with the panel's expand button. The row
// paints its background, hover frame and selection bar, turns clicks into signals and can be dragged by the
// preset's layer container. The scene is named by its collection ID and the layer by the layers facade's ID; the row
// follows the layer through the facades it is made with and hands them to its panel and playlist view. Without them
// (null) the row shows an empty layer and asks nothing of the engine. Built without a parent: the container that
// takes it in becomes its parent.
class VideoLayerItem : public ui::containers::drag_and_drop::DragableAbstract
{
    Q_OBJECT

public:
    // The facades are not owned and outlive the row.
    // The services go to the playlist view's source menu.
    VideoLayerItem(core::facade::Facades* core, Services const& services);
    ~VideoLayerItem() override;

    void setScene(int sceneId);
    // The panel follows on the next turn of the event loop. 0, or an ID that names no living layer, shows an empty
    // layer.
    void setLayer(int layerId);
    int layerId() const;
    void setState(VideoLayerState state);
    VideoLayerState state() const;

    void enableDragWish() override;
    void disableDragWish() override;

signals:
    void clicked();
    void rightClicked();
    void deletionRequired();
    void propertiesRequired();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::tools::presets
