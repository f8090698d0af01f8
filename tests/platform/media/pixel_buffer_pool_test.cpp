#include "platform/media/pixel_buffer.h"
#include "platform/media/pixel_buffer_pool.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

using platform::media::FourCC;
using platform::media::PixelBuffer;
using platform::media::PixelBufferPool;
using platform::media::PlaneGeometry;
using platform::media::Ref;
namespace pixel_format = platform::media::pixel_format;

namespace {

using LockMode = PixelBuffer::LockMode;

std::string testName(char const* name)
{
    std::string result = name;
    for (char& c : result) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return result;
}

Ref<PixelBuffer> take(PixelBufferPool& pool)
{
    return Ref<PixelBuffer>::adopt(pool.createPixelBuffer());
}

// Writes a pattern of the seed over the buffer's whole memory.
void fill(PixelBuffer& buffer, std::uint8_t seed)
{
    ASSERT_TRUE(buffer.lockBaseAddress(LockMode::ReadWrite));
    std::uint8_t* const base = buffer.baseAddress();
    for (std::size_t index = 0; index < buffer.dataSize(); ++index) {
        base[index] = std::uint8_t(seed + index * 7);
    }
    buffer.unlockBaseAddress(LockMode::ReadWrite);
}

// The first byte that differs from the pattern of the seed, or -1.
long firstDifference(PixelBuffer& buffer, std::uint8_t seed)
{
    if (!buffer.lockBaseAddress(LockMode::ReadOnly)) {
        return 0;
    }
    std::uint8_t const* const base = buffer.baseAddress();
    long found = -1;
    for (std::size_t index = 0; index < buffer.dataSize(); ++index) {
        if (base[index] != std::uint8_t(seed + index * 7)) {
            found = long(index);
            break;
        }
    }
    buffer.unlockBaseAddress(LockMode::ReadOnly);
    return found;
}

bool allZero(PixelBuffer& buffer)
{
    if (!buffer.lockBaseAddress(LockMode::ReadOnly)) {
        return false;
    }
    std::uint8_t const* const base = buffer.baseAddress();
    bool zero = true;
    for (std::size_t index = 0; index < buffer.dataSize() && zero; ++index) {
        zero = base[index] == 0;
    }
    buffer.unlockBaseAddress(LockMode::ReadOnly);
    return zero;
}

struct FormatCase
{
    char const* name;
    FourCC format;
    int width;
    int height;
};

std::ostream& operator<<(std::ostream& out, FormatCase const& c)
{
    return out << c.name;
}

std::vector<FormatCase> const kFormats = {
    {"BGRA", pixel_format::BGRA, 3, 2},           {"BGRA 720p", pixel_format::BGRA, 1280, 720},
    {"UYVY odd width", pixel_format::UYVY, 5, 3}, {"NV12 odd size", pixel_format::NV12, 5, 3},
    {"I420", pixel_format::I420, 6, 4},           {"UYVA", pixel_format::UYVA, 4, 2},
};

class PixelBufferPoolLayout : public testing::TestWithParam<FormatCase>
{
};

// A pooled buffer is laid out as PixelBuffer::create lays out its own, so that a producer may write it as it
// would write an own buffer: same planes, strides and data size, new memory zeroed.
TEST_P(PixelBufferPoolLayout, BuffersAreLaidOutAsOwnBuffers)
{
    FormatCase const& c = GetParam();
    std::shared_ptr<PixelBufferPool> const pool = PixelBufferPool::create(c.format, c.width, c.height);
    EXPECT_EQ(pool->pixelFormat(), c.format);
    EXPECT_EQ(pool->width(), c.width);
    EXPECT_EQ(pool->height(), c.height);
    Ref<PixelBuffer> const pooled = take(*pool);
    Ref<PixelBuffer> const own = Ref<PixelBuffer>::adopt(PixelBuffer::create(c.format, c.width, c.height));
    EXPECT_EQ(pooled->pixelFormat(), c.format);
    EXPECT_EQ(pooled->width(), c.width);
    EXPECT_EQ(pooled->height(), c.height);
    EXPECT_EQ(pooled->planeCount(), own->planeCount());
    EXPECT_EQ(pooled->bytesPerRow(), own->bytesPerRow());
    EXPECT_EQ(pooled->dataSize(), own->dataSize());
    ASSERT_TRUE(pooled->lockBaseAddress(LockMode::ReadOnly));
    ASSERT_TRUE(own->lockBaseAddress(LockMode::ReadOnly));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pooled->baseAddress()) % 64, 0u);
    for (std::size_t plane = 0; plane < own->planeCount(); ++plane) {
        SCOPED_TRACE("plane " + std::to_string(plane));
        EXPECT_EQ(pooled->widthOfPlane(plane), own->widthOfPlane(plane));
        EXPECT_EQ(pooled->heightOfPlane(plane), own->heightOfPlane(plane));
        EXPECT_EQ(pooled->bytesPerRowOfPlane(plane), own->bytesPerRowOfPlane(plane));
        EXPECT_EQ(pooled->baseAddressOfPlane(plane) - pooled->baseAddress(),
                  own->baseAddressOfPlane(plane) - own->baseAddress());
    }
    pooled->unlockBaseAddress(LockMode::ReadOnly);
    own->unlockBaseAddress(LockMode::ReadOnly);
    EXPECT_TRUE(allZero(*pooled.get()));
}

// A buffer let go comes back with the bytes its last holder wrote, every one of them up to dataSize(): the pool
// clears nothing, which is what spares a producer the page faults of a fresh frame.
TEST_P(PixelBufferPoolLayout, ReusedBufferKeepsItsBytes)
{
    FormatCase const& c = GetParam();
    std::shared_ptr<PixelBufferPool> const pool = PixelBufferPool::create(c.format, c.width, c.height);
    Ref<PixelBuffer> first = take(*pool);
    fill(*first.get(), 0x5a);
    ASSERT_TRUE(first->lockBaseAddress(LockMode::ReadOnly));
    std::uint8_t const* const block = first->baseAddress();
    first->unlockBaseAddress(LockMode::ReadOnly);
    first = Ref<PixelBuffer>();
    EXPECT_EQ(pool->freeBufferCount(), 1u);

    Ref<PixelBuffer> const again = take(*pool);
    EXPECT_EQ(pool->freeBufferCount(), 0u);
    EXPECT_EQ(pool->bufferCount(), 1u);
    ASSERT_TRUE(again->lockBaseAddress(LockMode::ReadOnly));
    EXPECT_EQ(again->baseAddress(), block) << "not the block let go";
    again->unlockBaseAddress(LockMode::ReadOnly);
    EXPECT_EQ(firstDifference(*again.get(), 0x5a), -1);
}

INSTANTIATE_TEST_SUITE_P(Formats, PixelBufferPoolLayout, testing::ValuesIn(kFormats),
                         [](testing::TestParamInfo<FormatCase> const& info) { return testName(info.param.name); });

struct CapCase
{
    char const* name;
    std::size_t cap;
    int taken;
    // After all of them were let go.
    std::size_t free;
};

std::ostream& operator<<(std::ostream& out, CapCase const& c)
{
    return out << c.name;
}

class PixelBufferPoolCap : public testing::TestWithParam<CapCase>
{
};

// At most the cap of blocks wait in the pool; the ones beyond it are freed as they come back, and buffers are
// lent from the waiting blocks before any new one is made.
TEST_P(PixelBufferPoolCap, KeepsAtMostTheCapOfFreeBlocks)
{
    CapCase const& c = GetParam();
    std::shared_ptr<PixelBufferPool> const pool = PixelBufferPool::create(pixel_format::BGRA, 16, 4, c.cap);
    std::vector<Ref<PixelBuffer>> held;
    for (int index = 0; index < c.taken; ++index) {
        held.push_back(take(*pool));
    }
    EXPECT_EQ(pool->bufferCount(), std::size_t(c.taken));
    EXPECT_EQ(pool->freeBufferCount(), 0u);
    held.clear();
    EXPECT_EQ(pool->freeBufferCount(), c.free);
    EXPECT_EQ(pool->bufferCount(), c.free);

    // Taking as many again makes only the blocks the pool could not keep.
    for (int index = 0; index < c.taken; ++index) {
        held.push_back(take(*pool));
    }
    EXPECT_EQ(pool->freeBufferCount(), 0u);
    EXPECT_EQ(pool->bufferCount(), std::size_t(c.taken));
}

INSTANTIATE_TEST_SUITE_P(Caps, PixelBufferPoolCap,
                         testing::Values(CapCase{"default cap, fewer taken", 4, 3, 3},
                                         CapCase{"default cap, as many taken", 4, 4, 4},
                                         CapCase{"default cap, more taken", 4, 7, 4}, CapCase{"cap of one", 1, 3, 1},
                                         CapCase{"no free blocks", 0, 2, 0}),
                         [](testing::TestParamInfo<CapCase> const& info) { return testName(info.param.name); });

// Buffers still held when the pool goes keep their memory and bytes; when they go, their blocks are freed
// rather than kept for a pool that is no more (AddressSanitizer's leak check sees the difference).
TEST(PixelBufferPoolLifetime, BuffersOutliveThePool)
{
    std::shared_ptr<PixelBufferPool> pool = PixelBufferPool::create(pixel_format::NV12, 33, 17);
    Ref<PixelBuffer> waiting = take(*pool);
    Ref<PixelBuffer> const held = take(*pool);
    fill(*held.get(), 0x11);
    waiting = Ref<PixelBuffer>();
    EXPECT_EQ(pool->freeBufferCount(), 1u);
    pool.reset();

    EXPECT_EQ(firstDifference(*held.get(), 0x11), -1);
    fill(*held.get(), 0x22);
    EXPECT_EQ(firstDifference(*held.get(), 0x22), -1);
}

// A block belongs to the pool of its format and size: a buffer of another pool coming back never shows up in
// this one, whose new memory stays zeroed.
TEST(PixelBufferPoolLifetime, PoolsOfOtherSizesShareNoBlocks)
{
    std::shared_ptr<PixelBufferPool> const small = PixelBufferPool::create(pixel_format::BGRA, 8, 8);
    std::shared_ptr<PixelBufferPool> const wide = PixelBufferPool::create(pixel_format::BGRA, 16, 8);
    std::shared_ptr<PixelBufferPool> const other = PixelBufferPool::create(pixel_format::UYVY, 8, 8);
    Ref<PixelBuffer> used = take(*small);
    fill(*used.get(), 0x77);
    used = Ref<PixelBuffer>();
    EXPECT_EQ(small->freeBufferCount(), 1u);

    for (PixelBufferPool* const pool : {wide.get(), other.get()}) {
        EXPECT_EQ(pool->freeBufferCount(), 0u);
        Ref<PixelBuffer> const fresh = take(*pool);
        EXPECT_EQ(fresh->width(), pool->width());
        EXPECT_EQ(fresh->pixelFormat(), pool->pixelFormat());
        EXPECT_TRUE(allZero(*fresh.get()));
    }
    EXPECT_EQ(small->freeBufferCount(), 1u);
}

struct StorageCase
{
    char const* name;
    PixelBufferPool::Storage storage;
    FourCC format;
    int width;
    int height;
    std::size_t rowAlignment;
};

std::ostream& operator<<(std::ostream& out, StorageCase const& c)
{
    return out << c.name;
}

PixelBufferPool::Options optionsOf(StorageCase const& c)
{
    PixelBufferPool::Options options;
    options.storage = c.storage;
    options.rowAlignment = c.rowAlignment;
    return options;
}

std::vector<StorageCase> const kStorages = {
    {"heap BGRA 64-byte rows", PixelBufferPool::Storage::Heap, pixel_format::BGRA, 1278, 3, 64},
    {"shared BGRA 64-byte rows", PixelBufferPool::Storage::SharedMemory, pixel_format::BGRA, 1278, 3, 64},
    {"shared BGRA 16-byte rows", PixelBufferPool::Storage::SharedMemory, pixel_format::BGRA, 5, 2, 16},
    {"shared NV12 odd size", PixelBufferPool::Storage::SharedMemory, pixel_format::NV12, 5, 3, 64},
    {"heap UYVY 1-byte rows", PixelBufferPool::Storage::Heap, pixel_format::UYVY, 5, 3, 1},
};

class PixelBufferPoolStorage : public testing::TestWithParam<StorageCase>
{
};

// Every plane's rows are padded to the pool's alignment, the memory starts zeroed, and a block keeps its id and
// descriptor while it is lent again and again: a peer that mapped it once knows it by its id.
TEST_P(PixelBufferPoolStorage, RowsFollowTheAlignmentAndBlocksKeepWhoTheyAre)
{
    StorageCase const& c = GetParam();
    std::shared_ptr<PixelBufferPool> const pool = PixelBufferPool::create(c.format, c.width, c.height, optionsOf(c));
    Ref<PixelBuffer> first = take(*pool);
    std::size_t const planes = std::max<std::size_t>(1, first->planeCount());
    for (std::size_t plane = 0; plane < planes; ++plane) {
        PlaneGeometry geometry;
        ASSERT_TRUE(platform::media::planeGeometry(c.format, c.width, c.height, plane, &geometry));
        std::size_t const stride = first->planeCount() == 0 ? first->bytesPerRow() : first->bytesPerRowOfPlane(plane);
        EXPECT_EQ(stride, (geometry.minBytesPerRow + c.rowAlignment - 1) / c.rowAlignment * c.rowAlignment)
            << "plane " << plane;
    }
    EXPECT_EQ(pool->bytesPerRow(), first->bytesPerRow());
    EXPECT_TRUE(allZero(*first.get()));
    bool const shared = c.storage == PixelBufferPool::Storage::SharedMemory;
    EXPECT_EQ(first->descriptor() >= 0, shared);
    EXPECT_NE(first->memoryId(), 0u);
    Ref<PixelBuffer> const second = take(*pool);
    EXPECT_NE(second->memoryId(), first->memoryId());
    if (shared)
        EXPECT_NE(second->descriptor(), first->descriptor());

    std::uint64_t const id = first->memoryId();
    int const descriptor = first->descriptor();
    fill(*first.get(), 0x3c);
    first = Ref<PixelBuffer>();
    Ref<PixelBuffer> const again = take(*pool);
    EXPECT_EQ(again->memoryId(), id);
    EXPECT_EQ(again->descriptor(), descriptor);
    EXPECT_EQ(firstDifference(*again.get(), 0x3c), -1);
}

INSTANTIATE_TEST_SUITE_P(Storages, PixelBufferPoolStorage, testing::ValuesIn(kStorages),
                         [](testing::TestParamInfo<StorageCase> const& info) { return testName(info.param.name); });

// A shared block is a sealed memfd: another mapping of it, as the peer makes, sees the very bytes written through
// the buffer, and the file can neither shrink under the peer's mapping nor grow.
TEST(PixelBufferPoolSharedMemory, APeerMappingSeesTheBytesAndTheFileIsSealed)
{
    PixelBufferPool::Options options;
    options.storage = PixelBufferPool::Storage::SharedMemory;
    options.rowAlignment = 64;
    std::shared_ptr<PixelBufferPool> const pool = PixelBufferPool::create(pixel_format::BGRA, 1278, 3, options);
    Ref<PixelBuffer> const buffer = take(*pool);
    int const fd = buffer->descriptor();
    ASSERT_GE(fd, 0);
    struct stat status = {};
    ASSERT_EQ(::fstat(fd, &status), 0);
    EXPECT_EQ(std::size_t(status.st_size), buffer->dataSize());
    EXPECT_EQ(buffer->dataSize(), 5120u * 3) << "1278 * 4 rounded up to 64, three rows";
    int const seals = ::fcntl(fd, F_GET_SEALS);
    EXPECT_EQ(seals & (F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL), F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
    EXPECT_NE(::ftruncate(fd, status.st_size / 2), 0);

    void* const peer = ::mmap(nullptr, std::size_t(status.st_size), PROT_READ, MAP_SHARED, fd, 0);
    ASSERT_NE(peer, MAP_FAILED);
    fill(*buffer.get(), 0x42);
    auto const* const bytes = static_cast<std::uint8_t const*>(peer);
    long mismatch = -1;
    for (std::size_t index = 0; index < buffer->dataSize() && mismatch < 0; ++index)
        if (bytes[index] != std::uint8_t(0x42 + index * 7))
            mismatch = long(index);
    EXPECT_EQ(mismatch, -1);
    ::munmap(peer, std::size_t(status.st_size));
}

// A holder that says a peer may still read the memory makes its block go when the buffer goes, instead of being
// lent again to a producer that would write over it; the block's life token, which the peer's side watches,
// expires then. A block not discarded stays alive, token and all, while it waits in the pool, and goes with the pool.
TEST_P(PixelBufferPoolStorage, DiscardedBlocksAreNeverLentAgain)
{
    StorageCase const& c = GetParam();
    std::shared_ptr<PixelBufferPool> pool = PixelBufferPool::create(c.format, c.width, c.height, optionsOf(c));
    Ref<PixelBuffer> discarded = take(*pool);
    Ref<PixelBuffer> kept = take(*pool);
    std::weak_ptr<void> const discardedToken = discarded->lifeToken();
    std::weak_ptr<void> const keptToken = kept->lifeToken();
    std::uint64_t const discardedId = discarded->memoryId();
    EXPECT_FALSE(discardedToken.expired());

    discarded->discardOnRelease();
    EXPECT_FALSE(discardedToken.expired()) << "alive while the buffer is";
    discarded = Ref<PixelBuffer>();
    EXPECT_TRUE(discardedToken.expired());
    EXPECT_EQ(pool->freeBufferCount(), 0u);
    EXPECT_EQ(pool->bufferCount(), 1u);

    kept = Ref<PixelBuffer>();
    EXPECT_FALSE(keptToken.expired()) << "waiting in the pool";
    EXPECT_EQ(pool->freeBufferCount(), 1u);
    Ref<PixelBuffer> const next = take(*pool);
    Ref<PixelBuffer> const fresh = take(*pool);
    EXPECT_NE(next->memoryId(), discardedId);
    EXPECT_NE(fresh->memoryId(), discardedId);
    EXPECT_TRUE(allZero(*fresh.get())) << "a new block, not the discarded one";

    std::weak_ptr<void> const nextToken = next->lifeToken();
    pool.reset();
    EXPECT_FALSE(nextToken.expired()) << "held past the pool";
}

// Memory of a buffer's own, or lent by a producer that gives no identity, has none: no descriptor, no id, no token,
// and a discard request does nothing.
TEST(PixelBufferPoolSharedMemory, OwnMemoryHasNoIdentity)
{
    Ref<PixelBuffer> const own = Ref<PixelBuffer>::adopt(PixelBuffer::create(pixel_format::BGRA, 4, 4));
    EXPECT_EQ(own->descriptor(), -1);
    EXPECT_EQ(own->memoryId(), 0u);
    EXPECT_TRUE(own->lifeToken().expired());
    own->discardOnRelease();
    EXPECT_TRUE(own->lockBaseAddress(LockMode::ReadOnly));
    own->unlockBaseAddress(LockMode::ReadOnly);
}

struct ThresholdCase
{
    char const* name;
    // A pool that keeps no free blocks counts its buffers out without its lock.
    std::size_t maximalFreeBuffers;
    std::size_t threshold;
    // Taken and let go before the counted run, so that blocks wait in the pool.
    int warmUp;
    int taken;
    int expectedMade;
};

std::ostream& operator<<(std::ostream& out, ThresholdCase const& c)
{
    return out << c.name;
}

class PixelBufferPoolThreshold : public testing::TestWithParam<ThresholdCase>
{
};

// At most the threshold of buffers are out at once: one more is refused with null, and counts no block, until one
// comes back. Blocks waiting in the pool are not out.
TEST_P(PixelBufferPoolThreshold, RefusesBuffersBeyondTheThreshold)
{
    ThresholdCase const& c = GetParam();
    std::shared_ptr<PixelBufferPool> const pool =
        PixelBufferPool::create(pixel_format::BGRA, 8, 8, c.maximalFreeBuffers);
    {
        std::vector<Ref<PixelBuffer>> warm;
        for (int index = 0; index < c.warmUp; ++index)
            warm.push_back(take(*pool));
    }
    std::vector<Ref<PixelBuffer>> held;
    int made = 0;
    for (int index = 0; index < c.taken; ++index) {
        Ref<PixelBuffer> buffer = Ref<PixelBuffer>::adopt(pool->createPixelBuffer(c.threshold));
        if (buffer) {
            ++made;
            held.push_back(std::move(buffer));
        }
    }
    EXPECT_EQ(made, c.expectedMade);
    std::size_t const waiting = std::min<std::size_t>(std::size_t(c.warmUp), c.maximalFreeBuffers);
    EXPECT_EQ(pool->bufferCount(), std::max<std::size_t>(std::size_t(made), waiting));
    if (made < c.taken) {
        held.pop_back();
        Ref<PixelBuffer> const after = Ref<PixelBuffer>::adopt(pool->createPixelBuffer(c.threshold));
        EXPECT_TRUE(after) << "one came back";
    }
}

INSTANTIATE_TEST_SUITE_P(Thresholds, PixelBufferPoolThreshold,
                         testing::Values(ThresholdCase{"no bound", 8, 0, 0, 6, 6},
                                         ThresholdCase{"two of five", 8, 2, 0, 5, 2},
                                         ThresholdCase{"one", 8, 1, 0, 3, 1},
                                         ThresholdCase{"waiting blocks are not out", 8, 2, 3, 4, 2},
                                         ThresholdCase{"below the bound", 8, 5, 0, 4, 4},
                                         ThresholdCase{"keeping none, no bound", 0, 0, 0, 6, 6},
                                         ThresholdCase{"keeping none, two of five", 0, 2, 3, 5, 2},
                                         ThresholdCase{"keeping none, one", 0, 1, 0, 3, 1}),
                         [](testing::TestParamInfo<ThresholdCase> const& info) { return testName(info.param.name); });

// A row alignment of 0 has no meaning and is refused with the pool.
TEST(PixelBufferPoolRejectsAlignment, ZeroRowAlignment)
{
    PixelBufferPool::Options options;
    options.rowAlignment = 0;
    EXPECT_THROW(PixelBufferPool::create(pixel_format::BGRA, 4, 4, options), std::invalid_argument);
}

struct BadPoolCase
{
    char const* name;
    FourCC format;
    int width;
    int height;
};

std::ostream& operator<<(std::ostream& out, BadPoolCase const& c)
{
    return out << c.name;
}

class PixelBufferPoolRejects : public testing::TestWithParam<BadPoolCase>
{
};

// A pool is refused for what PixelBuffer::create refuses, when it is made rather than at its first buffer.
TEST_P(PixelBufferPoolRejects, BadFormatOrSize)
{
    BadPoolCase const& c = GetParam();
    EXPECT_THROW(PixelBuffer::create(c.format, c.width, c.height), std::invalid_argument);
    EXPECT_THROW(PixelBufferPool::create(c.format, c.width, c.height), std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(Cases, PixelBufferPoolRejects,
                         testing::Values(BadPoolCase{"zero width", pixel_format::BGRA, 0, 2},
                                         BadPoolCase{"negative height", pixel_format::NV12, 4, -2},
                                         BadPoolCase{"unknown format", platform::media::makeFourCC('x', 'x', 'x', 'x'),
                                                     2, 2},
                                         BadPoolCase{"compressed format", platform::media::codec_format::JPEG, 2, 2}),
                         [](testing::TestParamInfo<BadPoolCase> const& info) { return testName(info.param.name); });

// A pool whose blocks are larger than the memory there is fails each buffer with std::runtime_error, as
// PixelBuffer::create does, and counts no block for the failed ones.
TEST(PixelBufferPoolRejectsMemory, NoMemoryFailsTheBufferAndCountsNoBlock)
{
    for (auto const storage : {PixelBufferPool::Storage::Heap, PixelBufferPool::Storage::SharedMemory}) {
        SCOPED_TRACE(storage == PixelBufferPool::Storage::Heap ? "heap" : "shared memory");
        PixelBufferPool::Options options;
        options.storage = storage;
        std::shared_ptr<PixelBufferPool> const pool =
            PixelBufferPool::create(pixel_format::BGRA, 1 << 30, 1 << 30, options);
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_THROW(pool->createPixelBuffer(), std::runtime_error);
            EXPECT_EQ(pool->bufferCount(), 0u);
            EXPECT_EQ(pool->freeBufferCount(), 0u);
        }
    }
}

// A source that counts what it lends and what comes back, and can run dry.
class CountingSource : public PixelBufferPool::BlockSource
{
public:
    void* lend(std::size_t byteCount) override
    {
        asked.push_back(byteCount);
        if (dry)
            return nullptr;
        void* const block = std::aligned_alloc(64, byteCount);
        lent.push_back(block);
        return block;
    }
    void takeBack(void* block) override
    {
        back.push_back(block);
        std::free(block);
    }

    bool dry = false;
    std::vector<std::size_t> asked;
    std::vector<void*> lent;
    std::vector<void*> back;
};

struct LentCase
{
    char const* name;
    std::size_t maximalFreeBuffers;
    std::size_t minimumBytes;
    // What a buffer reports, and what the source is asked for: the reported bytes rounded up to 64.
    std::size_t dataSize;
    std::size_t asked;
};

std::ostream& operator<<(std::ostream& out, LentCase const& c)
{
    return out << c.name;
}

class PixelBufferPoolLent : public testing::TestWithParam<LentCase>
{
};

// 4 x 2 I420 with 1-byte rows takes 12 bytes in its planes; a reader walking 2 rows of an 8-byte average stride
// needs 16.
TEST_P(PixelBufferPoolLent, BlocksComeFromTheSourceAndGoBackToIt)
{
    LentCase const& c = GetParam();
    auto const source = std::make_shared<CountingSource>();
    PixelBufferPool::Options options;
    options.storage = PixelBufferPool::Storage::Lent;
    options.source = source;
    options.rowAlignment = 1;
    options.maximalFreeBuffers = c.maximalFreeBuffers;
    options.minimumBytes = c.minimumBytes;
    std::shared_ptr<PixelBufferPool> pool = PixelBufferPool::create(pixel_format::I420, 4, 2, options);
    {
        auto const buffer = Ref<PixelBuffer>::adopt(pool->createPixelBuffer());
        ASSERT_TRUE(buffer->lockBaseAddress(LockMode::ReadWrite));
        EXPECT_EQ(buffer->baseAddress(), source->lent.at(0));
        EXPECT_EQ(buffer->dataSize(), c.dataSize);
        EXPECT_EQ(buffer->bytesPerRowOfPlane(2), 2u);
        EXPECT_EQ(buffer->baseAddressOfPlane(2), buffer->baseAddress() + 10);
        buffer->unlockBaseAddress(LockMode::ReadWrite);
    }
    EXPECT_EQ(source->asked.at(0), c.asked);
    // Kept by the pool, or given back at once when the pool keeps none.
    EXPECT_EQ(source->back.size(), c.maximalFreeBuffers == 0 ? 1u : 0u);
    auto late = Ref<PixelBuffer>::adopt(pool->createPixelBuffer());
    pool.reset();
    // A buffer may outlive its pool: its block still goes back to the source.
    late = Ref<PixelBuffer>();
    EXPECT_EQ(source->back.size(), source->lent.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, PixelBufferPoolLent,
                         testing::Values(LentCase{"kept by the pool", 2, 0, 12, 64},
                                         LentCase{"given straight back", 0, 0, 12, 64},
                                         LentCase{"at least the minimum", 0, 16, 16, 64},
                                         LentCase{"a minimum past one alignment", 0, 65, 65, 128}),
                         [](testing::TestParamInfo<LentCase> const& info) { return testName(info.param.name); });

TEST(PixelBufferPoolLentFailures, ADrySourceFailsTheBufferAndNoSourceFailsThePool)
{
    auto const source = std::make_shared<CountingSource>();
    source->dry = true;
    PixelBufferPool::Options options;
    options.storage = PixelBufferPool::Storage::Lent;
    options.source = source;
    std::shared_ptr<PixelBufferPool> const pool = PixelBufferPool::create(pixel_format::BGRA, 4, 4, options);
    EXPECT_THROW(pool->createPixelBuffer(), std::runtime_error);
    EXPECT_EQ(pool->bufferCount(), 0u);
    EXPECT_TRUE(source->back.empty());

    options.source.reset();
    EXPECT_THROW(PixelBufferPool::create(pixel_format::BGRA, 4, 4, options), std::invalid_argument);
}

} // namespace
