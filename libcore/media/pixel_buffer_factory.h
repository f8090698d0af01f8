#pragma once

#include "libcore/media/pixel_format.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace core::media {

class PixelBuffer;

// Makes pixel buffers whose memory comes from a lock-free cache of up to 256 blocks, 32-byte aligned for the
// converters' vector code. A block given back is lent again to the next request it is large enough for, and
// freed once it has lain unused for 30 seconds. Buffers may be made and given back on any thread; all of them
// must be gone before the factory is.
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

    // The caller owns the one reference of the new buffer. Throws as the PixelBuffer constructor does.
    PixelBuffer* create(int width, int height, PixelFormat format);
    // The same buffer held by a shared pointer that releases its reference instead of deleting it, so references
    // taken with aquire() keep the buffer alive after the last shared pointer is gone.
    std::shared_ptr<PixelBuffer> createShared(int width, int height, PixelFormat format);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media
