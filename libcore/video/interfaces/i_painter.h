#pragma once

#include <QRect>
#include <QRectF>

#include <memory>

class QColor;

namespace core::media {
class ITexture;
class IVideoSample;
} // namespace core::media

namespace core::video {

struct LayerTransform;

// What sources draw their pictures through. The software painter paints with a QPainter; each GPU back-end has a
// painter of its own that draws into the texture set with resetTexture(). Where an operation takes an output
// rectangle, a non-null pointer receives the pixel rectangle that was painted, clipped to the viewport; an empty
// sample draws nothing and leaves that rectangle as it was.
class IPainter
{
public:
    virtual ~IPainter() = default;

    virtual void save() = 0;
    virtual void restore() = 0;
    virtual void setOpacity(float opacity) = 0;
    // The whole frame into the target, with the current layer transform.
    virtual void drawSample(QRectF const& target, std::shared_ptr<media::IVideoSample> const& sample,
                            QRect* outRect = nullptr) = 0;
    // The part source (in frame pixels) of the frame into the target, with the current layer transform.
    virtual void drawSample(QRectF const& target, std::shared_ptr<media::IVideoSample> const& sample,
                            QRectF const& source, QRect* outRect = nullptr) = 0;
    // Animated noise: the picture of a source that has no frames.
    virtual void drawNoise(QRectF const& target, QRect* outRect = nullptr) = 0;
    virtual void fillRect(QRectF const& target, QColor const& color, QRect* outRect = nullptr) = 0;
    virtual void setLayerTransform(LayerTransform const& transform) = 0;
    virtual LayerTransform layerTransform() const = 0;
    // The texture that GPU painters draw into from now on.
    virtual void resetTexture(media::ITexture* texture) = 0;
};

} // namespace core::video
