#pragma once

// Inside the capture layer: the conversion of captured frames to BGRA for outputs that ask for another layout or
// size than the device delivers.

#include "platform/media/media_object.h"

#include <memory>

namespace platform::media {
class SampleBuffer;
}

namespace platform::capture {

class FrameConverter
{
public:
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
