#include "platform/media/pixel_buffer_pool.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::media {

namespace {

// Shared by every pool, so that an id names one block in the whole process.
std::atomic<std::uint64_t> nextBlockId{1};

} // namespace

struct PixelBufferPool::Block
{
    std::uint8_t* data = nullptr;
    std::size_t bytes = 0;
    int fd = -1;
    std::shared_ptr<BlockSource> source;
    std::uint64_t id = 0;
    std::shared_ptr<void> life = std::make_shared<char>(0);
    // Set by a holder, on any thread, when a peer may still read the block.
    std::atomic<bool> discard{false};

    ~Block()
    {
        if (source) {
            if (data)
                source->takeBack(data);
        } else if (fd >= 0) {
            ::munmap(data, bytes);
            ::close(fd);
        } else {
            std::free(data);
        }
    }
};

struct PixelBufferPool::State
{
    FourCC format = 0;
    int width = 0;
    int height = 0;
    Options options;
    std::vector<PixelBuffer::PlaneLayout> layout;
    // What is allocated or mapped, a whole number of alignments.
    std::size_t blockBytes = 0;
    // The end of the last plane: the memory a buffer reports.
    std::size_t usedBytes = 0;

    mutable std::mutex mutex;
    std::vector<Block*> freeBlocks;
    std::size_t liveBlocks = 0;
    // Set when the pool goes: blocks coming back are freed.
    bool closed = false;

    ~State()
    {
        for (Block* const block : freeBlocks)
            delete block;
    }

    // A zeroed block of blockBytes, or null when the memory cannot be had.
    Block* allocate() const
    {
        auto block = std::make_unique<Block>();
        block->bytes = blockBytes;
        block->id = nextBlockId.fetch_add(1, std::memory_order_relaxed);
        if (options.storage == Storage::Lent) {
            block->data = static_cast<std::uint8_t*>(options.source->lend(blockBytes));
            if (!block->data)
                return nullptr;
            block->source = options.source;
            return block.release();
        }
        if (options.storage == Storage::Heap) {
            block->data = static_cast<std::uint8_t*>(std::aligned_alloc(PixelBuffer::kBlockAlignment, blockBytes));
            if (!block->data)
                return nullptr;
            // Zeroed once, so that a frame never shows memory that held anything but this pool's frames.
            std::memset(block->data, 0, blockBytes);
            return block.release();
        }
        int const fd = ::memfd_create("vezmora-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (fd < 0)
            return nullptr;
        // A new memfd reads as zeros. Sealed against shrinking, so that a peer's mapping can never run past the end
        // of the file.
        if (::ftruncate(fd, off_t(blockBytes)) != 0 ||
            ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
            ::close(fd);
            return nullptr;
        }
        void* const memory = ::mmap(nullptr, blockBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (memory == MAP_FAILED) {
            ::close(fd);
            return nullptr;
        }
        block->fd = fd;
        block->data = static_cast<std::uint8_t*>(memory);
        return block.release();
    }

    void giveBack(Block* block)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!closed && !block->discard.load() && freeBlocks.size() < options.maximalFreeBuffers) {
                // The vector's room is reserved up to maximalFreeBuffers, so the push cannot throw.
                freeBlocks.push_back(block);
                return;
            }
            --liveBlocks;
        }
        delete block;
    }
};

PixelBufferPool::PixelBufferPool(std::shared_ptr<State> state) : d(std::move(state)) {}

PixelBufferPool::~PixelBufferPool()
{
    std::vector<Block*> blocks;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->closed = true;
        blocks.swap(d->freeBlocks);
        d->liveBlocks -= blocks.size();
    }
    for (Block* const block : blocks)
        delete block;
}

std::shared_ptr<PixelBufferPool> PixelBufferPool::create(FourCC format, int width, int height,
                                                         std::size_t maximalFreeBuffers)
{
    Options options;
    options.maximalFreeBuffers = maximalFreeBuffers;
    return create(format, width, height, options);
}

std::shared_ptr<PixelBufferPool> PixelBufferPool::create(FourCC format, int width, int height, Options const& options)
{
    auto state = std::make_shared<State>();
    state->format = format;
    state->width = width;
    state->height = height;
    state->options = options;
    if (options.storage == Storage::Lent && !options.source)
        throw std::invalid_argument("A pool of lent blocks needs a block source.");
    state->blockBytes =
        PixelBuffer::standardLayout(format, width, height, &state->layout, &state->usedBytes, options.rowAlignment);
    if (options.minimumBytes > state->usedBytes) {
        state->usedBytes = options.minimumBytes;
        std::size_t const alignment = PixelBuffer::kBlockAlignment;
        if (state->usedBytes > std::numeric_limits<std::size_t>::max() - alignment)
            throw std::invalid_argument("A pixel buffer of " + std::to_string(options.minimumBytes) +
                                        " bytes does not fit in memory.");
        state->blockBytes = (state->usedBytes + alignment - 1) / alignment * alignment;
    }
    state->freeBlocks.reserve(options.maximalFreeBuffers);
    return std::shared_ptr<PixelBufferPool>(new PixelBufferPool(std::move(state)));
}

FourCC PixelBufferPool::pixelFormat() const
{
    return d->format;
}

int PixelBufferPool::width() const
{
    return d->width;
}

int PixelBufferPool::height() const
{
    return d->height;
}

std::size_t PixelBufferPool::bytesPerRow() const
{
    return d->layout.front().bytesPerRow;
}

PixelBuffer* PixelBufferPool::createPixelBuffer()
{
    return createPixelBuffer(0);
}

PixelBuffer* PixelBufferPool::createPixelBuffer(std::size_t allocationThreshold)
{
    Block* block = nullptr;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (allocationThreshold != 0 && d->liveBlocks - d->freeBlocks.size() >= allocationThreshold)
            return nullptr;
        if (!d->freeBlocks.empty()) {
            block = d->freeBlocks.back();
            d->freeBlocks.pop_back();
        } else {
            ++d->liveBlocks;
        }
    }
    if (!block) {
        block = d->allocate();
        if (!block) {
            std::lock_guard<std::mutex> lock(d->mutex);
            --d->liveBlocks;
            throw std::runtime_error("Out of memory for a pixel buffer of " + std::to_string(d->width) + " x " +
                                     std::to_string(d->height) + " pixels.");
        }
    }
    PixelBuffer::Memory memory;
    memory.data = block->data;
    memory.byteCount = d->usedBytes;
    memory.descriptor = block->fd;
    memory.id = block->id;
    memory.lifeToken = block->life;
    std::shared_ptr<State> const state = d;
    try {
        memory.release = [state, block] { state->giveBack(block); };
        memory.discard = [block] { block->discard.store(true); };
        return PixelBuffer::createWithMemory(d->format, d->width, d->height, d->layout, std::move(memory));
    } catch (...) {
        // createWithMemory leaves the memory to the caller when it throws.
        d->giveBack(block);
        throw;
    }
}

std::size_t PixelBufferPool::freeBufferCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->freeBlocks.size();
}

std::size_t PixelBufferPool::bufferCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->liveBlocks;
}

} // namespace platform::media
