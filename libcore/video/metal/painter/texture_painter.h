#pragma once

#include "libcore/video/interfaces/i_painter.h"
#include "libcore/video/layer_transform.h"

#include <memory>

namespace core::video::metal {

class Painter;
class RenderContext;
class Texture;

// The back-end's painter of sources: draws frames, or noise, into its target texture with the layer transform it
// holds; the transform's GPU layer transform brings the layer's effects. Saving, restoring, opacity and filled
// rectangles have no meaning here: the effects reach the picture through the transform.
//
// Threads: the video thread's.
class TexturePainter : public IPainter
{
public:
    // The target is not owned; without one nothing is drawn.
    TexturePainter(RenderContext* context, Texture* target);
    ~TexturePainter() override;

    TexturePainter(TexturePainter const&) = delete;
    TexturePainter& operator=(TexturePainter const&) = delete;

    void save() override {}
    void restore() override {}
    void setOpacity(float) override {}
    // A sample that holds no texture of this back-end draws nothing.
    void drawSample(QRectF const& target, std::shared_ptr<media::IVideoSample> const& sample,
                    QRect* outRect = nullptr) override;
    void drawSample(QRectF const& target, std::shared_ptr<media::IVideoSample> const& sample, QRectF const& source,
                    QRect* outRect = nullptr) override;
    void drawNoise(QRectF const& target, QRect* outRect = nullptr) override;
    void fillRect(QRectF const&, QColor const&, QRect* = nullptr) override {}
    void setLayerTransform(LayerTransform const& transform) override;
    LayerTransform layerTransform() const override;
    // A texture of another back-end, or none, leaves the target as it was.
    void resetTexture(media::ITexture* texture) override;

    Texture* target() const;

private:
    std::unique_ptr<Painter> m_painter;
    LayerTransform m_transform;
};

} // namespace core::video::metal
