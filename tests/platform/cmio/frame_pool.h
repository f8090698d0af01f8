#pragma once

#include "platform/cmio/types.h"
#include "platform/media/media_object.h"
#include "platform/media/media_time.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/pixel_buffer_pool.h"
#include "platform/media/sample_buffer.h"

#include <cstdint>
#include <memory>

namespace cmio_test {

namespace pm = platform::media;

// The sink's buffers as the main program makes them: 'BGRA' in sealed memfds, rows of whole 64-byte lines.
inline std::shared_ptr<pm::PixelBufferPool> makeFramePool(int width, int height)
{
    pm::PixelBufferPool::Options options;
    options.storage = pm::PixelBufferPool::Storage::SharedMemory;
    options.rowAlignment = 64;
    return pm::PixelBufferPool::create(platform::cmio::pixelFormatBGRA, width, height, options);
}

// A sample of a new buffer of the pool, stamped with the host-clock time in nanoseconds.
inline pm::Ref<pm::SampleBuffer> makeSampleOf(pm::PixelBufferPool& pool, std::int64_t nanoseconds,
                                              pm::Ref<pm::PixelBuffer>* pixelsOut = nullptr)
{
    auto const pixels = pm::Ref<pm::PixelBuffer>::adopt(pool.createPixelBuffer());
    if (pixelsOut)
        *pixelsOut = pixels;
    return pm::Ref<pm::SampleBuffer>::adopt(
        pm::SampleBuffer::createForPixelBuffer(pixels.get(), pm::MediaTime::make(nanoseconds, 1000000000)));
}

} // namespace cmio_test
