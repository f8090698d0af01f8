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
//
// The blocks live on the heap, or each in a sealed memfd of its own, which another process can map to read the very
// memory written here (the camera link's frames). A block keeps its memory id, descriptor and life token for as
// long as it lives, lent or waiting, so a peer that mapped it once knows it again by its id.
//
// Or the blocks come from a block source that outlives the pool, such as a cache shared by pools of many sizes: it
// lends a block of at least the bytes asked for and takes it back when the pool lets go of it. Such a block is not
// zeroed; it holds what its last holder wrote.
class PixelBufferPool
{
public:
    enum class Storage
    {
        Heap,
        // A memfd per block, sealed against growing and shrinking, so that a peer's mapping never runs past its end.
        SharedMemory,
        // Blocks from Options::source.
        Lent,
    };

    // Lends and takes back blocks, on any thread. A block lent is aligned to at least 32 bytes.
    class BlockSource
    {
    public:
        virtual ~BlockSource() = default;
        // A block of at least byteCount bytes, or null when there is none.
        virtual void* lend(std::size_t byteCount) = 0;
        virtual void takeBack(void* block) = 0;
    };

    struct Options
    {
        Storage storage = Storage::Heap;
        // At most this many blocks wait in the pool; one more coming back is freed.
        std::size_t maximalFreeBuffers = 4;
        std::size_t rowAlignment = PixelBuffer::kRowAlignment;
        // The memory every buffer reports is at least this many bytes, for readers that walk a frame by a stride
        // of their own rather than by its planes.
        std::size_t minimumBytes = 0;
        // Where Storage::Lent takes its blocks; kept by the pool and by every block it lent.
        std::shared_ptr<BlockSource> source;
    };

    // Throws std::invalid_argument as PixelBuffer::standardLayout does for the format, size and row alignment, and
    // for Storage::Lent without a source.
    static std::shared_ptr<PixelBufferPool> create(FourCC format, int width, int height,
                                                   std::size_t maximalFreeBuffers = 4);
    static std::shared_ptr<PixelBufferPool> create(FourCC format, int width, int height, Options const& options);
    ~PixelBufferPool();

    PixelBufferPool(PixelBufferPool const&) = delete;
    PixelBufferPool& operator=(PixelBufferPool const&) = delete;

    FourCC pixelFormat() const;
    int width() const;
    int height() const;
    // The row stride of the first plane of every buffer of the pool.
    std::size_t bytesPerRow() const;

    // A buffer in the pool's layout over a block from the pool or a new zeroed one; the caller owns the one
    // reference. Throws std::runtime_error when no memory can be had.
    PixelBuffer* createPixelBuffer();
    // The same, but null when allocationThreshold buffers of the pool are already out (0: no bound), so that a
    // consumer that stops giving buffers back costs frames, not memory.
    PixelBuffer* createPixelBuffer(std::size_t allocationThreshold);
    // The blocks waiting to be lent.
    std::size_t freeBufferCount() const;
    // The blocks of the pool's buffers that are alive, lent or waiting.
    std::size_t bufferCount() const;

private:
    struct State;
    struct Block;
    explicit PixelBufferPool(std::shared_ptr<State> state);
    std::shared_ptr<State> d;
};

} // namespace platform::media
