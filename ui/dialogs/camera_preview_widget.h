#pragma once

#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::dialogs {

class CropArea;

// The live picture of the source a layer plays, dimmed, with the crop rectangle over it at full strength and its
// eight handles, which the user drags with the mouse. It only edits a proposed rectangle; applyCropRect() hands it
// to the source. It repaints 50 times a second while shown. Without a picture yet the rectangle shows noise.
class CameraPreviewWidget : public QWidget
{
    Q_OBJECT

public:
    // The layer is named by the Layers facade's ID; with no facades, or a layer that plays nothing, the preview
    // stays black and applies nothing.
    CameraPreviewWidget(core::facade::Facades* core, int layerId, QWidget* parent = nullptr);
    ~CameraPreviewWidget() override;

    // The widget's fixed size: that of the preview plus the handles' room on every side.
    void setPreviewSize(QSize const& size);

    QRectF croppedRect() const;
    // Without cropRectChanged().
    void setCroppedRect(QRectF const& rect);
    void resetCropArea();
    static QRectF defaultCroppedRect();
    // Hands the rectangle to the source, the layer's rectangle following it; false, with nothing applied, for an
    // empty rectangle or a layer gone.
    bool applyCropRect();
    // The size of the picture last painted, in the source's pixels; negative before the first.
    QSizeF sourceSize() const;
    // Where the source's frame lies in the widget.
    QRectF frameRect() const;
    CropArea const& cropArea() const;

signals:
    // The user moved the rectangle or one of its edges.
    void cropRectChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs
