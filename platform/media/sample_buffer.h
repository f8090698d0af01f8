#pragma once

#include "platform/media/media_object.h"
#include "platform/media/media_time.h"
#include "platform/media/pixel_layout.h"

#include <memory>

namespace platform::media {

class BlockBuffer;
class PixelBuffer;
class PixelBufferPool;

// What a frame's bytes are: a pixel layout or a compressed format, and the frame size.
struct VideoFormatDescription
{
    FourCC mediaSubtype = 0;
    int width = 0;
    int height = 0;
    // The producer knows that every pixel has full alpha (a picture decoded from a layout without alpha into 32-bit
    // pixels, say), so readers may take the frame as one without an alpha channel without looking at its pixels.
    bool opaque = false;
};

// One frame as a capture device or a decoder hands it over: a pixel buffer or a block buffer (or, for a frame
// whose data never came, neither), its format and its presentation time. The sample buffer keeps a reference to
// the buffer it carries; it is immutable once made.
class SampleBuffer final : public MediaObject
{
public:
    // The format description is the pixel buffer's, marked opaque when the producer says so (see
    // VideoFormatDescription::opaque). Throws std::invalid_argument for a null pixel buffer.
    static SampleBuffer* createForPixelBuffer(PixelBuffer* pixels, MediaTime presentationTime, bool opaque = false);
    // Throws std::invalid_argument for a null block buffer, a size below 1 x 1, a subtype that is neither a known
    // pixel layout nor a compressed format, and, for a pixel layout, fewer bytes than the frame takes with its rows
    // tightly packed.
    static SampleBuffer* createForBlockBuffer(BlockBuffer* bytes, VideoFormatDescription const& format,
                                              MediaTime presentationTime);
    // A frame without data. Throws std::invalid_argument for a size below 1 x 1 or an unknown subtype.
    static SampleBuffer* createWithoutData(VideoFormatDescription const& format, MediaTime presentationTime);
    // The same frame in memory of its own: same format (opaque or not), time and bytes, so the source's buffer (a
    // capture buffer lent by a device, say) can go back at once. Null when the source's pixels cannot be locked now;
    // throws std::runtime_error when the memory cannot be had.
    static SampleBuffer* createCopy(SampleBuffer const& source);
    // The same, with the copy's pixels from *pool, uncleared (the copy writes every pixel): a producer that copies
    // frame after frame of one size keeps its pool and makes no fresh frame for each. A null pool, or one of
    // another format or size than the source's pixels, is replaced by a pool of the source's in *pool. The caller
    // keeps *pool to one thread at a time.
    static SampleBuffer* createCopy(SampleBuffer const& source, std::shared_ptr<PixelBufferPool>* pool);

    // The buffers are the sample buffer's: a caller that keeps one past the sample buffer retains it.
    PixelBuffer* pixelBuffer() const;
    BlockBuffer* blockBuffer() const;
    VideoFormatDescription const& formatDescription() const;
    MediaTime presentationTimeStamp() const;

private:
    struct Impl;

    explicit SampleBuffer(std::unique_ptr<Impl> impl);
    ~SampleBuffer() override;

    std::unique_ptr<Impl> d;
};

} // namespace platform::media
