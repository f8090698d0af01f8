#pragma once

#include "ui/im/renderer/sample_renderer.h"

#include <QWidget>

#include <memory>

class QPaintEvent;
class QShowEvent;

namespace core::facade {
class Calls;
}

namespace ui::controls7::metal {

// The call renderer of the Vulkan back-end (the render type that keeps the name "Metal"). No widget can lie over a
// native Vulkan surface on X11, so each picture is drawn offscreen by the calls facade's painter with the engine's
// shader functions, read back, and painted with QPainter; the control bar is an ordinary child widget (the
// interface's default layout).
//
// updateView() asks the preparer for the items at the widget's size and draws them, while the widget is visible;
// the picture shows once it has come back from the GPU, at the next paint after that. Without a painter (another render
// type, no calls facade, or a set-up that failed and was logged under name) the renderer draws nothing at all.
//
// Threads: the interface thread. The painter is made at the first update or show, so that its set-up logs under
// the name the owner gave after construction.
class SampleRenderer : public QWidget, public ISampleRenderer
{
    Q_OBJECT

public:
    // readBack is the flag of the renderer that reads back only on request: here every picture is read back, since
    // that is how it is shown.
    SampleRenderer(QWidget* parent, core::facade::Calls* calls, bool readBack);
    ~SampleRenderer() override;

    QWidget* widget() override;
    // A different colour is kept and drawn at once.
    void setClearColor(QColor const& color) override;
    void updateView() override;

    // Stored; the picture is always the read-back one, so the mode changes nothing in what is shown.
    void setBackgroundMode(bool enabled);
    bool backgroundMode() const;

    // Whether the painter is there with both pipelines; sets it up when it was not tried yet.
    bool isReady();

signals:
    // A newer picture came back from the GPU; the repaint that shows it is asked for.
    void pictureArrived();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls7::metal
