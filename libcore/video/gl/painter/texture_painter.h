#pragma once

#include "libcore/video/interfaces/i_painter.h"
#include "libcore/video/layer_transform.h"

#include <memory>

namespace core::gl {

class Framebuffer;
class Painter;
class Texture;

// The OpenGL back-end's painter of sources: draws frames, or noise for a missing frame, into one target texture
// with the layer transform it holds. Made and used on the thread whose context owns the target.
class TexturePainter : public video::IPainter
{
public:
    // A target that is not an OpenGL texture is taken as none: nothing is drawn.
    explicit TexturePainter(media::ITexture* target);
    ~TexturePainter() override;

    TexturePainter(TexturePainter const&) = delete;
    TexturePainter& operator=(TexturePainter const&) = delete;

    void save() override {}
    void restore() override {}
    // Opacity reaches the picture through the transform's GPU filter.
    void setOpacity(float) override {}
    void drawSample(QRectF const& target, std::shared_ptr<media::IVideoSample> const& sample,
                    QRect* outRect = nullptr) override;
    // A null sample draws the noise picture; a sample that holds no OpenGL texture draws nothing.
    void drawSample(QRectF const& target, std::shared_ptr<media::IVideoSample> const& sample, QRectF const& source,
                    QRect* outRect = nullptr) override;
    void drawNoise(QRectF const& target, QRect* outRect = nullptr) override;
    void fillRect(QRectF const&, QColor const&, QRect* = nullptr) override {}
    void setLayerTransform(video::LayerTransform const& transform) override;
    video::LayerTransform layerTransform() const override;
    void resetTexture(media::ITexture* texture) override;

    Texture* target() const { return m_target; }

private:
    std::unique_ptr<Framebuffer> m_framebuffer;
    std::unique_ptr<Painter> m_painter;
    Texture* m_target = nullptr;
    video::LayerTransform m_transform;
};

} // namespace core::gl
