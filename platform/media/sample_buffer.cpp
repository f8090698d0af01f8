/*
 * Wraps one frame, as pixels, as bytes or without data, together with its format and time, and
 * makes deep copies of such frames. The create functions check their input first, then fill an
 * Impl that takes its own reference to the buffer and is not changed afterwards. createCopy picks
 * its path by which buffer the source carries, copies the contents into new memory, from a pool if
 * one is given, and ends in the same create functions, so a copy passes the same checks as its
 * source.
 */
#include "platform/media/sample_buffer.h"

#include "platform/media/block_buffer.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/pixel_buffer_pool.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace platform::media {

namespace {

// Used where the caller supplies the format. createForPixelBuffer does without it, as it reads
// format and size from the pixel buffer itself.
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

// At most one of pixels and bytes is set, and neither for a frame without data; createCopy relies
// on this to choose its path.
struct SampleBuffer::Impl
{
    Ref<PixelBuffer> pixels;
    Ref<BlockBuffer> bytes;
    VideoFormatDescription format;
    MediaTime presentationTime;
};

SampleBuffer::SampleBuffer(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

SampleBuffer::~SampleBuffer() = default;

SampleBuffer* SampleBuffer::createForPixelBuffer(PixelBuffer* pixels, MediaTime presentationTime, bool opaque)
{
    if (!pixels) {
        throw std::invalid_argument("A sample buffer for pixels needs a pixel buffer.");
    }
    auto impl = std::make_unique<Impl>();
    // Retained, not adopted: the caller keeps its own reference and may release it as soon as this
    // returns.
    impl->pixels = Ref<PixelBuffer>::retain(pixels);
    impl->format = {pixels->pixelFormat(), pixels->width(), pixels->height(), opaque};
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
    // Only pixel layouts have a size that follows from the format. Compressed bytes pass with
    // whatever length they have.
    if (isKnownPixelFormat(format.mediaSubtype)) {
        std::size_t const needed = minFrameByteCount(format.mediaSubtype, format.width, format.height);
        // needed is 0 when the size cannot be computed, which would otherwise let a buffer of any
        // length through. NV12 at 640 x 480 needs 307200 + 153600 = 460800 bytes.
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

namespace {

// Copies the rows each plane takes, whatever padding either buffer has. Both buffers are locked.
void copyPixels(PixelBuffer const& from, PixelBuffer& to)
{
    FourCC const format = from.pixelFormat();
    // A packed buffer reports no planes but still has one image to copy, so the loop runs at least
    // once and then uses the whole-buffer address and stride.
    std::size_t const planes = std::max<std::size_t>(1, from.planeCount());
    for (std::size_t plane = 0; plane < planes; ++plane) {
        PlaneGeometry geometry;
        if (!planeGeometry(format, from.width(), from.height(), plane, &geometry))
            return;
        bool const packed = from.planeCount() == 0;
        std::uint8_t const* source = packed ? from.baseAddress() : from.baseAddressOfPlane(plane);
        std::uint8_t* target = packed ? to.baseAddress() : to.baseAddressOfPlane(plane);
        std::size_t const sourceStride = packed ? from.bytesPerRow() : from.bytesPerRowOfPlane(plane);
        std::size_t const targetStride = packed ? to.bytesPerRow() : to.bytesPerRowOfPlane(plane);
        // The strides may differ, so rows are copied one by one, and only their pixels: a BGRA row
        // 10 wide copies 40 bytes even where both strides are larger.
        for (int row = 0; row < geometry.height; ++row)
            std::memcpy(target + row * targetStride, source + row * sourceStride, geometry.minBytesPerRow);
    }
}

} // namespace

SampleBuffer* SampleBuffer::createCopy(SampleBuffer const& source)
{
    return createCopy(source, nullptr);
}

SampleBuffer* SampleBuffer::createCopy(SampleBuffer const& source, std::shared_ptr<PixelBufferPool>* pool)
{
    if (PixelBuffer* const pixels = source.pixelBuffer()) {
        Ref<PixelBuffer> copy;
        if (pool) {
            // A reference, so that a replacement pool reaches the caller's pointer and serves the
            // next frame too.
            std::shared_ptr<PixelBufferPool>& kept = *pool;
            if (!kept || kept->pixelFormat() != pixels->pixelFormat() || kept->width() != pixels->width() ||
                kept->height() != pixels->height()) {
                // Copies still out from the old pool free their memory as they come back.
                kept = PixelBufferPool::create(pixels->pixelFormat(), pixels->width(), pixels->height());
            }
            // createPixelBuffer hands over its one reference, so it is adopted; retaining it would
            // leave one too many, and the block would not go back to the pool.
            copy = Ref<PixelBuffer>::adopt(kept->createPixelBuffer());
        } else {
            copy =
                Ref<PixelBuffer>::adopt(PixelBuffer::create(pixels->pixelFormat(), pixels->width(), pixels->height()));
        }
        // The memory is obtained before the lock is taken, so a throw there leaves the source
        // unlocked. When the lock is refused, copy lets go of its buffer on return.
        if (!pixels->lockBaseAddress(PixelBuffer::LockMode::ReadOnly))
            return nullptr;
        copy->lockBaseAddress(PixelBuffer::LockMode::ReadWrite);
        copyPixels(*pixels, *copy.get());
        copy->unlockBaseAddress(PixelBuffer::LockMode::ReadWrite);
        pixels->unlockBaseAddress(PixelBuffer::LockMode::ReadOnly);
        // The new sample buffer takes a reference of its own before copy drops this one. The
        // opaque mark comes from the source's description, since it is passed on separately from
        // the pixels.
        return createForPixelBuffer(copy.get(), source.presentationTimeStamp(), source.formatDescription().opaque);
    }
    if (BlockBuffer* const bytes = source.blockBuffer()) {
        Ref<BlockBuffer> copy = Ref<BlockBuffer>::adopt(BlockBuffer::create(bytes->dataLength()));
        std::uint8_t* const target = copy->dataPointer(0, nullptr);
        // The source may lie in several pieces, and dataPointer tells how many bytes follow offset
        // without a break. Pieces of 100 and 50 bytes are copied at offsets 0 and 100, and the
        // loop ends at 150. The target is written as one contiguous block.
        for (std::size_t offset = 0; offset < bytes->dataLength();) {
            std::size_t length = 0;
            std::uint8_t const* const block = bytes->dataPointer(offset, &length);
            if (!block || length == 0)
                break;
            std::memcpy(target + offset, block, length);
            offset += length;
        }
        return createForBlockBuffer(copy.get(), source.formatDescription(), source.presentationTimeStamp());
    }
    // Neither buffer is there, so format and time are all there is to copy.
    return createWithoutData(source.formatDescription(), source.presentationTimeStamp());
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
