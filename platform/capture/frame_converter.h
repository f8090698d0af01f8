#pragma once

// The conversion of frames: captured frames to BGRA for outputs that ask for another layout or size than the
// device delivers, and 32-bit pictures copied, swizzled or fitted into others (the camera extension's frame path).

#include "platform/media/media_object.h"
#include "platform/media/pixel_layout.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform::media {
class SampleBuffer;
}

namespace platform::capture {

class FrameConverter
{
public:
    // Bytes R, G, B, A (the camera extension's waiting picture); pixel_format::BGRA is the other 32-bit layout the
    // picture operations take.
    static constexpr media::FourCC rgbaFormat = media::makeFourCC('R', 'G', 'B', 'A');

    // One picture of 4-byte pixels in memory that somebody else owns.
    struct Picture
    {
        std::uint8_t* data = nullptr;
        int width = 0;
        int height = 0;
        std::size_t bytesPerRow = 0;
        media::FourCC format = 0;
    };

    struct Rect
    {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;

        bool operator==(Rect const& other) const
        {
            return x == other.x && y == other.y && width == other.width && height == other.height;
        }
    };

    // Converts source into destination, which must not overlap it. Of the same size and bytes per row, a picture
    // of the same layout is copied whole (row padding too) and an RGBA one swizzled into BGRA. Otherwise the
    // destination is cleared to black and, when both are BGRA, the source is scaled into it whole, centred (see
    // fitSourceSize). False when nothing was converted: the same buffer on both sides, a missing buffer or size,
    // or another size or stride between other layouts than BGRA (the destination is cleared all the same).
    static bool convertPicture(Picture const& source, Picture const& destination);
    // The largest rectangle of the source's aspect ratio inside the target, centred, in whole pixels (truncated);
    // empty when the source has no aspect ratio.
    static Rect fitSourceSize(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

    // Frames of width x height BGRA pixels, from a pool of at most poolSize buffers.
    FrameConverter(int width, int height, int poolSize);
    ~FrameConverter();

    FrameConverter(FrameConverter const&) = delete;
    FrameConverter& operator=(FrameConverter const&) = delete;

    // The frame in BGRA at the converter's size, with the source's presentation time; null when every pooled
    // buffer is out or the source cannot be read (an unknown layout, a JPEG picture that does not decode).
    media::Ref<media::SampleBuffer> convert(media::SampleBuffer* source);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform::capture
