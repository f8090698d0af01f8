#pragma once

#include "libcore/video/interfaces/render/back_end_objects.h"

#include <QRectF>

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class QImage;
class QRect;

namespace core::video::paint {

// The software blur painter: a box blur of parts of a frame in main memory, as the software back-end draws
// blurred areas.
//
// Threads: one thread at a time (the video thread); no locks of its own.
class Blur : public render::IBlurPainter
{
public:
    Blur();
    ~Blur() override;

    // Keeps a copy of the relative rectangles to blur.
    void resetMask(std::list<QRectF> const& mask) override;
    // Blurs the mask's regions of an image sample in place (radius 5) and returns the same sample. Null when the
    // mask is empty, the frame is null, not an image sample or holds no 32-bit picture. A region narrower than
    // four pixels, one pixel high or outside the picture stays as it was.
    std::shared_ptr<media::IVideoSample> applyBlur(std::shared_ptr<media::IVideoSample>& frame) override;
    // Frames in main memory need nothing when blurring is switched off.
    void setVisible(bool visible) override;

    // Blurs the part of the image inside area (clipped to the image) in place: each pixel becomes the average of
    // the (2 x radius + 1) x (2 x radius + 1) pixels round it that lie inside the area. Premultiplied pixels
    // average correctly, so translucent frames keep their edges. A radius below 1, an empty area or an area
    // narrower than four pixels leaves the image unchanged; a radius is cut to what the area can hold. Throws
    // std::invalid_argument for an image without 32-bit pixels.
    void blur(QImage& image, QRect const& area, int radius) const;

private:
    std::list<QRectF> m_mask;
    // The blur's running sums; kept between frames and only grown.
    std::vector<std::int32_t> m_sums;
};

} // namespace core::video::paint
