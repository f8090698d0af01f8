#pragma once

#include "ui/im/renderer/sample_renderer.h"

#include <QWidget>

#include <memory>

class QPainter;
class QPaintEvent;

namespace core::media {
class IVideoSample;
}

namespace ui::controls7 {

// The call renderer of the software back-end: paints CPU frames and the noise picture with QPainter. Frames of
// another kind (textures of a GPU back-end) are left out; their area shows what lies under them.
class ImageSampleRenderer : public QWidget, public ISampleRenderer
{
public:
    // Made without a parent: the owner places it.
    ImageSampleRenderer();
    ~ImageSampleRenderer() override;

    QWidget* widget() override;

    // One item each: the frame's whole picture into the rectangle, and the noise over it.
    void drawSample(std::shared_ptr<core::media::IVideoSample> const& sample, QRectF const& rect, QPainter* painter);
    void drawNoise(QRectF const& rect, QPainter* painter);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ui::controls7
