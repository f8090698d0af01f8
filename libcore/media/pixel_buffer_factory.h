#pragma once

#include "libcore/media/pixel_conversion.h"
#include "libcore/media/pixel_format.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace core::media {

// Makes platform pixel buffers, in the layout platformLayoutOf gives the engine format, from pools whose memory is
// lent by one lock-free cache of up to 256 blocks, 32-byte aligned for the converters' vector code, shared by every
// size and format. A block given back is lent again to the next request it is large enough for, and freed once it
// has lain unused for 30 seconds. A block lent again holds what was written into it last. Buffers may be made and
// given back on any thread, taking no lock, and may outlive the factory: the blocks waiting are freed when it goes,
// and those still lent as they come back.
class PixelBufferFactory
{
public:
    // Where the cache takes its time and its blocks from; an empty member keeps the default, the monotonic clock
    // and the C library's aligned allocation. Replacing them lets the idle expiry and a failed allocation be
    // driven without waiting half a minute or exhausting memory.
    struct Backend
    {
        std::function<std::chrono::milliseconds()> clock;
        // Must give memory aligned to 32 bytes, or null when there is none.
        std::function<void*(std::size_t byteCount)> allocateBlock;
        std::function<void(void* block)> freeBlock;
    };

    explicit PixelBufferFactory(Backend backend = {});
    ~PixelBufferFactory();

    PixelBufferFactory(PixelBufferFactory const&) = delete;
    PixelBufferFactory& operator=(PixelBufferFactory const&) = delete;

    // A buffer whose rows have the engine's strides (calculateStride, and one byte a pixel for the alpha plane of
    // UYVA) and whose memory is at least calculateByteCount bytes. Throws std::invalid_argument for a width the
    // format cannot hold, a height below 1 or a format without a platform layout, and std::runtime_error when the
    // memory cannot be had.
    PixelBufferRef create(int width, int height, PixelFormat format);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media
