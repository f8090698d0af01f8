#pragma once

#include <QList>
#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::video {

class ILayerControl;

// The transparent widget over the picture of one scene that keeps, for every layer of the scene, one overlay
// control of each kind (the movie panel, the common buttons with the lock, the phone and camera controls, ...).
// Controls are bound by position in the scene's layer order and re-bound whenever the scene's layers change; the
// common buttons lie above every other control. The pointer over the picture tells each control whether it is over
// that control's layer: the last layer in drawing order under the pointer, the topmost, counts alone.
//
// The pointer events it does not use go on to the widget below it. Without facades it makes no controls.
class LayerControlsManager : public QWidget
{
    Q_OBJECT

public:
    LayerControlsManager(QWidget* parent, core::facade::Facades* core);
    ~LayerControlsManager() override;

    // The collection's ID of the scene to follow; -1 follows none and leaves the controls bound as they are.
    void setScene(int sceneId);
    int scene() const;

    // How many kinds of control each layer gets, and the controls of one kind in layer order.
    int kindCount() const;
    QList<ILayerControl*> controls(int kind) const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::video
