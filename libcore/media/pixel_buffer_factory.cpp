#include "libcore/media/pixel_buffer_factory.h"

#include "platform/media/pixel_buffer_pool.h"

#include <QElapsedTimer>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <utility>

namespace core::media {

namespace {

constexpr std::size_t slotCount = 256;
constexpr std::size_t blockAlignment = 32;
// A block given back is freed at a later give-back once it has been idle for longer than this.
constexpr std::chrono::milliseconds longestIdle{29999};

constexpr std::int64_t neverGivenBack = std::numeric_limits<std::int64_t>::min();

struct Slot
{
    // block, capacity and idleSinceMs change only while busy is held. They are atomic so that the scans may look
    // at them before claiming a slot, which spares the claim (a write other threads' caches must see) on slots
    // that cannot serve; what decides is always read again after the claim.
    std::atomic<void*> block{nullptr};
    std::atomic<std::uint64_t> capacity{0};
    std::atomic<std::int32_t> busy{0};
    // When the block last came back, in milliseconds of the factory's clock.
    std::atomic<std::int64_t> idleSinceMs{neverGivenBack};
};

bool idleTooLong(std::int64_t idleSinceMs, std::chrono::milliseconds now)
{
    return idleSinceMs != neverGivenBack && now.count() - idleSinceMs > longestIdle.count();
}

std::chrono::milliseconds monotonicNow()
{
    static QElapsedTimer const origin = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return std::chrono::milliseconds(origin.elapsed());
}

void* alignedAllocate(std::size_t byteCount)
{
    if (byteCount > std::numeric_limits<std::size_t>::max() - blockAlignment) {
        return nullptr;
    }
    // aligned_alloc wants a size that is a whole number of alignments.
    std::size_t const rounded = (byteCount + blockAlignment - 1) & ~(blockAlignment - 1);
    return std::aligned_alloc(blockAlignment, rounded);
}

bool tryClaim(Slot& slot)
{
    // Looking first keeps the compare-and-swap, a write even when it fails, off slots that are lent.
    if (slot.busy.load(std::memory_order_relaxed) != 0) {
        return false;
    }
    std::int32_t expected = 0;
    return slot.busy.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
}

void unclaim(Slot& slot)
{
    slot.busy.store(0, std::memory_order_release);
}

// The blocks every pool of a factory lends; it lives as long as the factory, a block it lent or a pool a thread
// keeps for the factory (see ThreadPools).
struct BlockCache final : platform::media::PixelBufferPool::BlockSource
{
    explicit BlockCache(PixelBufferFactory::Backend backend);
    ~BlockCache() override;

    void* lend(std::size_t byteCount) override { return smartAllocateMemory(byteCount); }
    void takeBack(void* block) override { smartFreeMemory(block); }

    void* smartAllocateMemory(std::uint64_t byteCount);
    void smartFreeMemory(void* memory);
    // The factory is gone: the blocks waiting are freed now, and every block lent is freed when it comes back, so
    // that a cache kept on by a thread's pools holds no memory and never calls the backend again.
    void close();
    void freeWaitingBlocks();

    PixelBufferFactory::Backend backend;
    std::unique_ptr<Slot[]> slotArray;
    std::atomic<bool> closed{false};
};

} // namespace

BlockCache::BlockCache(PixelBufferFactory::Backend backend)
    : backend(std::move(backend)), slotArray(std::make_unique<Slot[]>(slotCount))
{
    if (!this->backend.clock) {
        this->backend.clock = &monotonicNow;
    }
    if (!this->backend.allocateBlock) {
        this->backend.allocateBlock = &alignedAllocate;
    }
    if (!this->backend.freeBlock) {
        this->backend.freeBlock = [](void* block) { std::free(block); };
    }
}

BlockCache::~BlockCache()
{
    for (std::size_t i = 0; i < slotCount; ++i) {
        if (void* const block = slotArray[i].block.load(std::memory_order_acquire)) {
            backend.freeBlock(block);
        }
    }
}

void* BlockCache::smartAllocateMemory(std::uint64_t byteCount)
{
    // Zero bytes need no block, and a slot holding a null block could not be told apart from an empty one when
    // it is given back.
    if (byteCount == 0) {
        return nullptr;
    }

    for (std::size_t i = 0; i < slotCount; ++i) {
        Slot& slot = slotArray[i];
        if (slot.capacity.load(std::memory_order_relaxed) < byteCount || !tryClaim(slot)) {
            continue;
        }
        // A sweep may have emptied the slot between the look and the claim.
        if (slot.capacity.load(std::memory_order_relaxed) >= byteCount) {
            return slot.block.load(std::memory_order_relaxed);
        }
        unclaim(slot);
    }

    if (byteCount > std::numeric_limits<std::size_t>::max()) {
        return nullptr;
    }
    void* const block = backend.allocateBlock(std::size_t(byteCount));
    // A failed allocation is not remembered: a slot lent with no block would never come back.
    if (block == nullptr) {
        return nullptr;
    }

    for (std::size_t i = 0; i < slotCount; ++i) {
        Slot& slot = slotArray[i];
        if (slot.capacity.load(std::memory_order_relaxed) != 0 || !tryClaim(slot)) {
            continue;
        }
        if (slot.capacity.load(std::memory_order_relaxed) == 0) {
            slot.block.store(block, std::memory_order_relaxed);
            slot.capacity.store(byteCount, std::memory_order_relaxed);
            slot.idleSinceMs.store(neverGivenBack, std::memory_order_relaxed);
            return block;
        }
        unclaim(slot);
    }
    // Every slot holds a block: this one lives outside the cache and is freed when it comes back.
    return block;
}

void BlockCache::smartFreeMemory(void* memory)
{
    // Only zero-byte requests are answered with null, and they never took a slot.
    if (memory == nullptr) {
        return;
    }

    std::chrono::milliseconds const now = backend.clock();
    bool cached = false;
    for (std::size_t i = 0; i < slotCount; ++i) {
        Slot& slot = slotArray[i];
        // The slot holding this block is the one lent to the caller, so it is still busy and ours to update.
        if (slot.block.load(std::memory_order_relaxed) == memory) {
            slot.idleSinceMs.store(now.count(), std::memory_order_relaxed);
            // Sequentially consistent with close(): either it sees this slot free and frees the block, or this
            // sees the cache closed and frees it.
            slot.busy.store(0, std::memory_order_seq_cst);
            cached = true;
            break;
        }
    }
    if (!cached) {
        backend.freeBlock(memory);
    }
    if (closed.load(std::memory_order_seq_cst)) {
        freeWaitingBlocks();
        return;
    }

    for (std::size_t i = 0; i < slotCount; ++i) {
        Slot& slot = slotArray[i];
        if (slot.block.load(std::memory_order_relaxed) == nullptr ||
            !idleTooLong(slot.idleSinceMs.load(std::memory_order_relaxed), now) || !tryClaim(slot)) {
            continue;
        }
        void* const block = slot.block.load(std::memory_order_relaxed);
        if (block != nullptr && idleTooLong(slot.idleSinceMs.load(std::memory_order_relaxed), now)) {
            // The slot forgets the block before it is freed: once freed, the allocator may hand the same address
            // to another thread, whose give-back must not find it in this slot.
            slot.block.store(nullptr, std::memory_order_relaxed);
            slot.capacity.store(0, std::memory_order_relaxed);
            slot.idleSinceMs.store(neverGivenBack, std::memory_order_relaxed);
            unclaim(slot);
            backend.freeBlock(block);
            continue;
        }
        unclaim(slot);
    }
}

void BlockCache::close()
{
    closed.store(true, std::memory_order_seq_cst);
    freeWaitingBlocks();
}

void BlockCache::freeWaitingBlocks()
{
    for (std::size_t i = 0; i < slotCount; ++i) {
        Slot& slot = slotArray[i];
        // The flag first: read after a give-back's release of the slot, the block is the one it left there.
        if (slot.busy.load(std::memory_order_seq_cst) != 0 || slot.block.load(std::memory_order_relaxed) == nullptr) {
            continue;
        }
        std::int32_t expected = 0;
        if (!slot.busy.compare_exchange_strong(expected, 1, std::memory_order_seq_cst)) {
            continue;
        }
        void* const block = slot.block.load(std::memory_order_relaxed);
        slot.block.store(nullptr, std::memory_order_relaxed);
        slot.capacity.store(0, std::memory_order_relaxed);
        slot.idleSinceMs.store(neverGivenBack, std::memory_order_relaxed);
        unclaim(slot);
        if (block != nullptr) {
            backend.freeBlock(block);
        }
    }
}

namespace {

// Each thread keeps the pools it made last, one per factory, format and size, so that making a buffer takes no lock
// and touches no count another thread is changing; the pools keep no blocks of their own, the cache does. A pool
// keeps its factory's cache, but a closed one, which holds no memory.
constexpr std::size_t threadPoolCount = 8;

struct PoolKey
{
    PixelFormat format = PixelFormat::Unknown;
    int width = 0;
    int height = 0;

    bool operator==(PoolKey const& other) const
    {
        return format == other.format && width == other.width && height == other.height;
    }
};

struct ThreadPool
{
    // Compared only: the pool keeps the cache, so no other cache can take its address while the entry lives.
    BlockCache const* cache = nullptr;
    PoolKey key;
    std::shared_ptr<platform::media::PixelBufferPool> pool;
};

struct ThreadPools
{
    std::array<ThreadPool, threadPoolCount> entries;
    std::size_t nextVictim = 0;
};

thread_local ThreadPools threadPools;

} // namespace

struct PixelBufferFactory::Impl
{
    std::shared_ptr<BlockCache> cache;

    ~Impl() { cache->close(); }

    platform::media::PixelBufferPool& poolFor(PoolKey const& key)
    {
        ThreadPools& mine = threadPools;
        for (ThreadPool const& entry : mine.entries) {
            if (entry.cache == cache.get() && entry.key == key) {
                return *entry.pool;
            }
        }
        std::shared_ptr<platform::media::PixelBufferPool> pool = createPool(key);
        ThreadPool& slot = mine.entries[mine.nextVictim];
        mine.nextVictim = (mine.nextVictim + 1) % threadPoolCount;
        // The pool replaced goes after the slot is filled: it may take the last hold on a closed cache.
        std::shared_ptr<platform::media::PixelBufferPool> const dropped = std::move(slot.pool);
        slot.cache = cache.get();
        slot.key = key;
        slot.pool = std::move(pool);
        return *slot.pool;
    }

    std::shared_ptr<platform::media::PixelBufferPool> createPool(PoolKey const& key) const
    {
        if (!isValidWidth(key.format, key.width)) {
            throw std::invalid_argument("Invalid frame width.");
        }
        if (key.height < 1) {
            throw std::invalid_argument("Frame height must be more then zero.");
        }
        PlatformLayout layout;
        if (!platformLayoutOf(key.format, &layout)) {
            throw std::invalid_argument("No pixel buffer holds frames in " + formatToString(key.format).toStdString() +
                                        ".");
        }
        // The buffer size is kept as a 32-bit signed count by the uploaders; a frame beyond that is no frame this
        // system can carry. calculateByteCount already refuses sizes that do not fit 32 bits at all.
        unsigned const byteCount = calculateByteCount(key.width, key.height, key.format);
        if (byteCount > unsigned(std::numeric_limits<std::int32_t>::max())) {
            throw std::invalid_argument("Frame is too large.");
        }
        platform::media::PixelBufferPool::Options options;
        options.storage = platform::media::PixelBufferPool::Storage::Lent;
        options.source = cache;
        options.maximalFreeBuffers = 0;
        options.rowAlignment = layout.rowAlignment;
        // Readers of the 4:2:0 formats may walk the frame by its average stride, which can run past the planes.
        options.minimumBytes = byteCount;
        return platform::media::PixelBufferPool::create(layout.format, key.width, key.height, options);
    }
};

PixelBufferFactory::PixelBufferFactory(Backend backend) : d(std::make_unique<Impl>())
{
    d->cache = std::make_shared<BlockCache>(std::move(backend));
}

PixelBufferFactory::~PixelBufferFactory() = default;

PixelBufferRef PixelBufferFactory::create(int width, int height, PixelFormat format)
{
    return PixelBufferRef::adopt(d->poolFor({format, width, height}).createPixelBuffer());
}

} // namespace core::media
