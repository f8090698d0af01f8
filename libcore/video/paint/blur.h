#pragma once

#include "libcore/video/render/back_end_objects.h"

class QImage;
class QRect;

namespace core::video::paint {

// The software blur painter: a box blur of a part of a frame in main memory, as the software back-end draws
// blurred areas.
class Blur : public render::IBlurPainter
{
public:
    Blur();
    ~Blur() override;

    // Blurs the part of the image inside area (clipped to the image) in place: each pixel becomes the average of
    // the (2 x radius + 1) x (2 x radius + 1) pixels round it that lie inside the area. Premultiplied pixels
    // average correctly, so translucent frames keep their edges. A radius below 1, an empty area or an area
    // narrower than four pixels leaves the image unchanged; a radius is cut to what the area can hold. Throws
    // std::invalid_argument for an image without 32-bit pixels.
    void blur(QImage& image, QRect const& area, int radius) const;
};

} // namespace core::video::paint
