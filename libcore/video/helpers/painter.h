#pragma once

#include "libcore/video/i_painter.h"
#include "libcore/video/layer_transform.h"

#include <QPainter>

class QPaintDevice;

namespace core::video::helpers {

// The painter of the software path and of widgets (source previews in dialogs): everything is drawn with a
// QPainter on the paint device, for one paint pass. Drawing only image samples; other kinds draw nothing.
class Painter : public IPainter
{
public:
    // Throws std::invalid_argument for a null device. When the device cannot be painted on (a null image, say)
    // the painter stays inactive and draws nothing.
    explicit Painter(QPaintDevice* device);
    ~Painter() override;

    Painter(Painter const&) = delete;
    Painter& operator=(Painter const&) = delete;

    bool isActive() const;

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

    QPainter m_painter;
    LayerTransform m_layerTransform;
};

} // namespace core::video::helpers
