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

// Each thread takes ids in runs, so that making blocks on many threads does not contend for the counter.
constexpr std::uint64_t kBlockIdRun = 256;

std::uint64_t newBlockId()
{
    thread_local std::uint64_t next = 0;
    thread_local std::uint64_t end = 0;
    if (next == end) {
        next = nextBlockId.fetch_add(kBlockIdRun, std::memory_order_relaxed);
        end = next + kBlockIdRun;
    }
    return next++;
}

} // namespace

struct PixelBufferPool::Block
{
    std::uint8_t* data = nullptr;
    std::size_t bytes = 0;
    int fd = -1;
    // Kept alive by the pool's state, which outlives every block of the pool.
    BlockSource* source = nullptr;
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

    // A pool that keeps no free blocks shares nothing between threads but the count of live blocks, so it takes
    // and gives back without the mutex.
    bool keepsNone = false;
    mutable std::mutex mutex;
    std::vector<Block*> freeBlocks;
    // Changed under the mutex, except by a pool that keeps none.
    std::atomic<std::size_t> liveBlocks{0};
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
        block->id = newBlockId();
        if (options.storage == Storage::Lent) {
            block->data = static_cast<std::uint8_t*>(options.source->lend(blockBytes));
            if (!block->data)
                return nullptr;
            block->source = options.source.get();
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
        if (keepsNone) {
            liveBlocks.fetch_sub(1, std::memory_order_relaxed);
            delete block;
            return;
        }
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
    state->keepsNone = options.maximalFreeBuffers == 0;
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
    if (d->keepsNone) {
        std::size_t live = d->liveBlocks.load(std::memory_order_relaxed);
        do {
            if (allocationThreshold != 0 && live >= allocationThreshold)
                return nullptr;
        } while (!d->liveBlocks.compare_exchange_weak(live, live + 1, std::memory_order_relaxed));
    } else {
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
            d->liveBlocks.fetch_sub(1, std::memory_order_relaxed);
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
    try {
        // The state outlives the pool for as long as a buffer of it lives.
        memory.release = [state = d, block] { state->giveBack(block); };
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
    return d->liveBlocks.load(std::memory_order_relaxed);
}

} // namespace platform::media
