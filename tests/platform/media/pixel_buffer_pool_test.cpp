#include "platform/media/pixel_buffer.h"
#include "platform/media/pixel_buffer_pool.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

using platform::media::FourCC;
using platform::media::PixelBuffer;
using platform::media::PixelBufferPool;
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
    std::shared_ptr<PixelBufferPool> const pool = PixelBufferPool::create(pixel_format::BGRA, 1 << 30, 1 << 30);
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THROW(pool->createPixelBuffer(), std::runtime_error);
        EXPECT_EQ(pool->bufferCount(), 0u);
        EXPECT_EQ(pool->freeBufferCount(), 0u);
    }
}

} // namespace
