#pragma once

#include "platform/media/pixel_buffer.h"

#include <cstddef>
#include <memory>

namespace platform::media {

// Pixel buffers of one format and size whose memory is kept for the next frame: when a buffer's last reference
// goes, its block returns to the pool, so that a producer making a frame after frame allocates, clears and faults
// in its memory only for the first few. A block is zeroed once, when it is allocated; a block lent again holds
// the last frame written into it, so the pool serves producers that write every pixel of a frame. Buffers may be
// made and let go on any thread, and may outlive the pool, whose blocks are then freed as they come back.
class PixelBufferPool
{
public:
    // At most maximalFreeBuffers blocks wait in the pool; one more coming back is freed. Throws
    // std::invalid_argument as PixelBuffer::create does for the format and size.
    static std::shared_ptr<PixelBufferPool> create(FourCC format, int width, int height,
                                                   std::size_t maximalFreeBuffers = 4);
    ~PixelBufferPool();

    PixelBufferPool(PixelBufferPool const&) = delete;
    PixelBufferPool& operator=(PixelBufferPool const&) = delete;

    FourCC pixelFormat() const;
    int width() const;
    int height() const;

    // A buffer in the layout PixelBuffer::create gives, over a block from the pool or a new zeroed one; the caller
    // owns the one reference. Throws std::runtime_error when no memory can be had.
    PixelBuffer* createPixelBuffer();
    // The blocks waiting to be lent.
    std::size_t freeBufferCount() const;
    // The blocks of the pool's buffers that are alive, lent or waiting.
    std::size_t bufferCount() const;

private:
    struct State;
    explicit PixelBufferPool(std::shared_ptr<State> state);
    std::shared_ptr<State> d;
};

} // namespace platform::media
