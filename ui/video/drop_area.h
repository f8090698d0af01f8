#pragma once

#include "ui/video/layer_illumination.h"

#include <QSharedPointer>
#include <QWidget>

#include <memory>

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QPaintEvent;

namespace core::video::box {
class IBox;
class ICollection;
} // namespace core::video::box

namespace core::video::layer {
class ILayer;
}

namespace core::facade {
class Effects;
}

namespace ui::video {

// A transparent widget exactly over a scene picture that takes dragged files and contacts, tints the layer under
// the pointer while the drag moves, and on the drop asks whether the items go onto that layer, into a new layer,
// or are added as effects.
//
// With `coverGlobalBox` the layers of the collection's global box are hit first and drags are taken even while no
// box is set (the live view); without it only the set box counts (the edit view).
class DropArea : public QWidget
{
    Q_OBJECT

public:
    DropArea(core::facade::Effects* effects, core::video::box::ICollection* collection, bool coverGlobalBox,
             QWidget* parent);
    ~DropArea() override;

    // Null allowed; a box that is deleted later reads as none.
    void setBox(core::video::box::IBox* box);
    void setIllumination(QSharedPointer<core::video::layer::ILayer> const& layer);

    QSharedPointer<core::video::layer::ILayer> layerUnderPoint(QPoint const& point) const;
    core::video::box::IBox* boxUnderPoint(QPoint const& point) const;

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
