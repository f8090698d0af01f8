#pragma once

#include "libcore/video/interfaces/render/back_end_objects.h"

#include <QRectF>

#include <list>
#include <memory>

namespace core::media {
class IVideoSample;
}

namespace core::gl {

class Factory;
class Texture;

// Blurs the parts of a composed frame that the blur areas of a scene cover and copies the rest. Made by the
// OpenGL factory on a thread where its context is current; resetMask and setVisible may come from any thread,
// applyBlur from one render thread at a time.
class BlurPainter : public video::render::IBlurPainter
{
public:
    // The factory is not owned and must outlive the painter.
    explicit BlurPainter(Factory const* factory);
    ~BlurPainter() override;

    BlurPainter(BlurPainter const&) = delete;
    BlurPainter& operator=(BlurPainter const&) = delete;

    // Rectangles in frame coordinates from 0 to 1, y downwards.
    void resetMask(std::list<QRectF> const& mask) override;
    // The frame itself while the mask is empty; null for a null frame or one without texture. The result is a
    // frame of the painter's own, never one still held by someone else.
    std::shared_ptr<media::IVideoSample> applyBlur(std::shared_ptr<media::IVideoSample>& frame) override;
    // Hidden: the kept frame is dropped, so that no GPU memory is held for a blur nobody sees.
    void setVisible(bool visible) override;

    void recompileShaders();
    // Writes the mask into a GL_RED texture of the frame's size, row 0 at the top; false for a null texture.
    bool fillMask(std::shared_ptr<Texture> const& texture) const;

    // The sample the next blur draws into; empty before the first blur and after it was dropped.
    std::shared_ptr<media::IVideoSample> cachedSample() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::gl
