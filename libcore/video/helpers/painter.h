#pragma once

#include "libcore/video/interfaces/i_painter.h"
#include "libcore/video/layer_transform.h"

#include <QPainter>

#include <memory>

class QPaintDevice;

namespace core::video::helpers {

class BandPool;
class BandedFrame;
class DeferredCanvas;

// The painter of the software path and of widgets (source previews in dialogs): everything is drawn with a
// QPainter on the paint device, for one paint pass. Drawing only image samples; other kinds draw nothing. On large
// frames (1080p and up) each draw is split into horizontal bands painted at once by the threads of a band pool;
// the picture is the same as one thread paints, and every draw has finished when its call returns.
class Painter : public IPainter
{
public:
    // Throws std::invalid_argument for a null device. When the device cannot be painted on (a null image, say)
    // the painter stays inactive and draws nothing.
    explicit Painter(QPaintDevice* device);
    // Bands on that pool rather than the shared one; null paints everything on the calling thread. The pool must
    // outlive the painter.
    Painter(QPaintDevice* device, BandPool* pool);
    ~Painter() override;

    Painter(Painter const&) = delete;
    Painter& operator=(Painter const&) = delete;

    bool isActive() const;
    // The device as a deferred canvas, whose clear and draws are put off (see DeferredCanvas): the draws go to it
    // where it can take them, and are made at once, after what it put off, where not. Null for none; not owned, it
    // must outlive the painter.
    void setDeferredCanvas(DeferredCanvas* canvas);

    void save() override;
    void restore() override;
    void setOpacity(float opacity) override;
    void drawSample(QRectF const& target, std::shared_ptr<media::IVideoSample> const& sample,
                    QRect* outRect = nullptr) override;
    void drawSample(QRectF const& target, std::shared_ptr<media::IVideoSample> const& sample, QRectF const& source,
                    QRect* outRect = nullptr) override;
    void drawNoise(QRectF const& target, QRect* outRect = nullptr) override;
    void fillRect(QRectF const& target, QColor const& color, QRect* outRect = nullptr) override;
    void setLayerTransform(LayerTransform const& transform) override;
    LayerTransform layerTransform() const override;
    void resetTexture(media::ITexture* texture) override;

private:
    void drawImageSample(QRectF const& target, std::shared_ptr<media::IVideoSample> const& sample, QRectF const* source,
                         QRect* outRect);
    void storePainted(QRectF const& target, QRect* outRect) const;
    BandedFrame& bands();

    struct Impl;
    QPainter m_painter;
    LayerTransform m_layerTransform;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::helpers
