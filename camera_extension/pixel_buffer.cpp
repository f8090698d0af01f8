#include "camera_extension/pixel_buffer.h"

#include <exception>

namespace camera_extension {

std::shared_ptr<PixelBufferPool> createPixelBufferPool(std::uint32_t pixelFormat, int width, int height)
{
    PixelBufferPool::Options options;
    options.rowAlignment = kFrameRowAlignment;
    try {
        return PixelBufferPool::create(pixelFormat, width, height, options);
    } catch (std::exception const&) {
        return nullptr;
    }
}

int createPixelBuffer(PixelBufferPool* pool, std::size_t allocationThreshold, Ref<media::PixelBuffer>& buffer)
{
    buffer = {};
    if (!pool)
        return kInvalidPool;
    try {
        media::PixelBuffer* const made = pool->createPixelBuffer(allocationThreshold);
        if (!made)
            return kWouldExceedAllocationThreshold;
        buffer = Ref<media::PixelBuffer>::adopt(made);
        return 0;
    } catch (std::exception const&) {
        return kInvalidPool;
    }
}

Ref<media::PixelBuffer> wrapPixelBuffer(std::uint32_t pixelFormat, int width, int height, std::size_t bytesPerRow,
                                        std::uint8_t* memory, std::shared_ptr<void const> keeper)
{
    if (width < 1 || height < 1 || !memory)
        return {};
    media::PixelBuffer::Memory lent;
    lent.data = memory;
    if (__builtin_mul_overflow(bytesPerRow, std::size_t(height), &lent.byteCount))
        return {};
    lent.release = [keeper = std::move(keeper)] {};
    try {
        return Ref<media::PixelBuffer>::adopt(
            media::PixelBuffer::createWithMemory(pixelFormat, width, height, {{0, bytesPerRow}}, std::move(lent)));
    } catch (std::exception const&) {
        return {};
    }
}

} // namespace camera_extension
