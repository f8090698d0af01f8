#pragma once

#include "camera_extension/frame_description.h"

#include <QRect>
#include <QSize>

#include <memory>

class QImage;
class QPainter;

namespace camera_extension {

class PixelBuffer;

// Copies, swizzles and aspect-fits 8-bit pictures between frame descriptions.
class FrameConverter
{
public:
    // False when nothing was converted: the same buffer on both sides, or a size change between other formats
    // than 'BGRA'. A size change fits the source into the destination, centred on black.
    bool convertFrom(FrameDescription const& source, FrameDescription const& destination) const;
    bool convertFromPixelBuffer(PixelBuffer const& source, PixelBuffer const& destination) const;
    // Swaps red and blue; does nothing unless the two have the same size and stride, source 'RGBA', destination
    // 'BGRA'.
    void convertRGBA(FrameDescription const& source, FrameDescription const& destination) const;
    // An image over the bytes, nothing copied (premultiplied B, G, R, A in memory); null for other formats.
    std::unique_ptr<QImage> createImageFromBGRA(FrameDescription const& description) const;
    // A painter on the bytes with the cheap interpolation of the frame path; null for other formats. The image it
    // paints on lives with it.
    std::unique_ptr<QPainter> createContextFromBGRA(FrameDescription const& description,
                                                    std::unique_ptr<QImage>& target) const;
    // The largest rectangle of the source's aspect ratio inside the target, centred, in whole pixels.
    QRect fitSourceSize(QSize const& source, QSize const& target) const;
    FrameDescription frameDescriptionFromPixelBuffer(PixelBuffer const& buffer) const;
};

} // namespace camera_extension
