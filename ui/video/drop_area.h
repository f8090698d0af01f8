#pragma once

#include "ui/video/layer_illumination.h"

#include <QWidget>

#include <memory>

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QPaintEvent;

namespace core::facade {
class Facades;
}
namespace core::feature {
class IHiddenFeatures;
}

namespace ui::video {

// A transparent widget exactly over a scene picture that takes dragged files and contacts, tints the layer under
// the pointer while the drag moves, and on the drop asks whether the items go onto that layer, into a new layer,
// or are added as effects.
//
// With `coverGlobalBox` the layers of the global scene are hit first and drags are taken even while no scene is set
// (the live view); without it only the set scene counts (the edit view). Scenes and layers are named by the
// collection's scene ID and the layers facade's layer ID.
class DropArea : public QWidget
{
    Q_OBJECT

public:
    // The drop's menu offers effects unless the hidden features hide the effect panel (none hidden without them).
    DropArea(core::facade::Facades* core, bool coverGlobalBox, core::feature::IHiddenFeatures const* hiddenFeatures, QWidget* parent);
    ~DropArea() override;

    // -1 for none; a scene that is removed later reads as none.
    void setScene(int sceneId);
    // 0 for none.
    void setIllumination(int layerId);

    // 0 where no layer is.
    int layerUnderPoint(QPoint const& point) const;
    // -1 where no layer is.
    int sceneUnderPoint(QPoint const& point) const;

public slots:
    void onSelectedLayerMenuPicked(QDropEvent* event);
    void onNewLayerMenuPicked(QDropEvent* event);
    void onEffectMenuPicked(QDropEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::video
