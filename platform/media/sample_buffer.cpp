#include "platform/media/sample_buffer.h"

#include "platform/media/block_buffer.h"
#include "platform/media/pixel_buffer.h"

#include <stdexcept>
#include <string>

namespace platform::media {

namespace {

void checkFormat(VideoFormatDescription const& format)
{
    if (format.width < 1 || format.height < 1) {
        throw std::invalid_argument("A video frame must be at least 1 x 1 pixels, not " + std::to_string(format.width) +
                                    " x " + std::to_string(format.height) + ".");
    }
    if (!isKnownPixelFormat(format.mediaSubtype) && !isCompressedFormat(format.mediaSubtype)) {
        throw std::invalid_argument("Unknown video format " + fourCCToString(format.mediaSubtype) +
                                    " for a sample buffer.");
    }
}

} // namespace

struct SampleBuffer::Impl
{
    Ref<PixelBuffer> pixels;
    Ref<BlockBuffer> bytes;
    VideoFormatDescription format;
    MediaTime presentationTime;
};

SampleBuffer::SampleBuffer(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

SampleBuffer::~SampleBuffer() = default;

SampleBuffer* SampleBuffer::createForPixelBuffer(PixelBuffer* pixels, MediaTime presentationTime)
{
    if (!pixels) {
        throw std::invalid_argument("A sample buffer for pixels needs a pixel buffer.");
    }
    auto impl = std::make_unique<Impl>();
    impl->pixels = Ref<PixelBuffer>::retain(pixels);
    impl->format = {pixels->pixelFormat(), pixels->width(), pixels->height()};
    impl->presentationTime = presentationTime;
    return new SampleBuffer(std::move(impl));
}

SampleBuffer* SampleBuffer::createForBlockBuffer(BlockBuffer* bytes, VideoFormatDescription const& format,
                                                 MediaTime presentationTime)
{
    if (!bytes) {
        throw std::invalid_argument("A sample buffer for bytes needs a block buffer.");
    }
    checkFormat(format);
    if (isKnownPixelFormat(format.mediaSubtype)) {
        std::size_t const needed = minFrameByteCount(format.mediaSubtype, format.width, format.height);
        if (needed == 0 || bytes->dataLength() < needed) {
            throw std::invalid_argument(
                "A frame of " + std::to_string(format.width) + " x " + std::to_string(format.height) + " pixels in " +
                fourCCToString(format.mediaSubtype) + " takes " + std::to_string(needed) +
                " bytes, but the block buffer holds " + std::to_string(bytes->dataLength()) + ".");
        }
    }
    auto impl = std::make_unique<Impl>();
    impl->bytes = Ref<BlockBuffer>::retain(bytes);
    impl->format = format;
    impl->presentationTime = presentationTime;
    return new SampleBuffer(std::move(impl));
}

SampleBuffer* SampleBuffer::createWithoutData(VideoFormatDescription const& format, MediaTime presentationTime)
{
    checkFormat(format);
    auto impl = std::make_unique<Impl>();
    impl->format = format;
    impl->presentationTime = presentationTime;
    return new SampleBuffer(std::move(impl));
}

PixelBuffer* SampleBuffer::pixelBuffer() const
{
    return d->pixels.get();
}

BlockBuffer* SampleBuffer::blockBuffer() const
{
    return d->bytes.get();
}

VideoFormatDescription const& SampleBuffer::formatDescription() const
{
    return d->format;
}

MediaTime SampleBuffer::presentationTimeStamp() const
{
    return d->presentationTime;
}

} // namespace platform::media
