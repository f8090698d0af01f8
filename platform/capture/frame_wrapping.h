#pragma once

// Inside the capture layer: sample buffers over memory a device lends (a mapped V4L2 buffer, a synthetic ring
// buffer, a pooled conversion buffer).

#include "platform/media/media_object.h"
#include "platform/media/media_time.h"
#include "platform/media/pixel_layout.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform::media {
class PixelBuffer;
class SampleBuffer;
} // namespace platform::media

namespace platform::capture {

struct LentFrame
{
    media::FourCC subtype = 0;
    int width = 0;
    int height = 0;
    // The first plane's row stride; 0 for tightly packed rows. Chroma planes follow the first as V4L2 lays them
    // out in one buffer (NV12: the same stride; I420: half of it).
    std::size_t bytesPerRow = 0;
    std::uint8_t* data = nullptr;
    // The bytes used (for compressed frames the picture's, for raw ones the whole buffer).
    std::size_t length = 0;
    media::MediaTime time;
    // Gives the memory back to its owner once the last reference to the frame goes.
    std::function<void()> giveBack;
};

// A sample buffer over the lent memory: a pixel buffer for raw layouts, a block buffer for compressed frames.
// When none can be made (an unknown layout, a buffer too short for the picture) the memory is given back at once
// and the result is null.
media::Ref<media::SampleBuffer> wrapLentFrame(LentFrame frame);

// The plane layout of a single-buffer frame of that layout and first-plane stride (0: tightly packed).
std::vector<std::pair<std::size_t, std::size_t>> planeLayout(media::FourCC subtype, int width, int height,
                                                             std::size_t bytesPerRow);

// Now on the steady clock, in microseconds: the clock V4L2 stamps its buffers with.
media::MediaTime steadyClockTime();

} // namespace platform::capture
