#include "libcore/media/pixel_buffer_factory.h"

#include "tests/libcore/media/media_test_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

using core::media::PixelBufferFactory;
using core::media::PixelFormat;
using media_test::BufferPtr;
using namespace std::chrono_literals;

namespace {

constexpr int cacheSlots = 256;

// A factory whose clock stands still until the test moves it, and whose blocks are counted as they are
// allocated and freed.
class PixelBufferFactoryTest : public testing::Test
{
protected:
    PixelBufferFactoryTest()
    {
        PixelBufferFactory::Backend backend;
        backend.clock = [this] { return now; };
        backend.allocateBlock = [this](std::size_t byteCount) -> void* {
            if (failAllocations) {
                return nullptr;
            }
            void* const block = std::aligned_alloc(32, (byteCount + 31) & ~std::size_t(31));
            allocated.push_back(block);
            return block;
        };
        backend.freeBlock = [this](void* block) {
            freed.push_back(block);
            std::free(block);
        };
        factory.emplace(backend);
    }

    BufferPtr create(int width, int height, PixelFormat format = PixelFormat::ARGB32)
    {
        return BufferPtr(factory->create(width, height, format));
    }

    // Holds count buffers of 16 x 16 ARGB32 (1 KiB each) at once.
    std::vector<BufferPtr> hold(int count)
    {
        std::vector<BufferPtr> buffers;
        for (int i = 0; i < count; ++i) {
            buffers.push_back(create(16, 16));
        }
        return buffers;
    }

    bool wasFreed(void const* block) const { return std::find(freed.begin(), freed.end(), block) != freed.end(); }

    std::chrono::milliseconds now{0};
    bool failAllocations = false;
    std::vector<void*> allocated;
    std::vector<void*> freed;
    std::optional<PixelBufferFactory> factory;
};

} // namespace

TEST(PixelBufferFactory, LendsAlignedMemoryAndReusesABlockForASmallerFrame)
{
    PixelBufferFactory factory;
    BufferPtr full(factory.create(1920, 1080, PixelFormat::ARGB32));
    EXPECT_EQ(full->stride(0), 7680);
    EXPECT_EQ(full->bufferSize(), 7680u * 1080u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(full->constData()) % 32, 0u);
    std::memset(full->data(), 0x5a, full->bufferSize());
    std::uint8_t const* const block = full->constData();
    full.reset();

    BufferPtr smaller(factory.create(1280, 720, PixelFormat::ARGB32));
    EXPECT_EQ(smaller->constData(), block);
    EXPECT_EQ(smaller->bufferSize(), 5120u * 720u);
}

TEST_F(PixelBufferFactoryTest, TheFirstFreeBlockLargeEnoughWinsWhateverItsSize)
{
    BufferPtr small = create(16, 16);   // 1 KiB, slot 0
    BufferPtr large = create(640, 480); // 1.2 MB, slot 1
    BufferPtr other = create(320, 240); // 300 KB, slot 2, stays lent
    std::uint8_t const* const smallBlock = small->constData();
    std::uint8_t const* const largeBlock = large->constData();
    small.reset();
    large.reset();
    ASSERT_EQ(allocated.size(), 3u);

    // Too large for slot 0, so slot 1's block serves it, though it is four hundred times the request.
    BufferPtr medium = create(32, 16);
    EXPECT_EQ(medium->constData(), largeBlock);
    BufferPtr tiny = create(4, 4);
    EXPECT_EQ(tiny->constData(), smallBlock);
    // Both blocks are lent now and the third is still held: the next request needs a new block.
    BufferPtr fourth = create(4, 4);
    EXPECT_EQ(allocated.size(), 4u);
    EXPECT_TRUE(freed.empty());
}

TEST_F(PixelBufferFactoryTest, FreesABlockIdleForMoreThan29999MsAtTheNextGiveBack)
{
    BufferPtr first = create(64, 64);
    BufferPtr second = create(64, 64);
    BufferPtr third = create(64, 64);
    BufferPtr fourth = create(64, 64);
    void const* const firstBlock = first->constData();
    void const* const secondBlock = second->constData();
    void const* const thirdBlock = third->constData();

    now = 1000ms;
    first.reset();
    // Exactly 29999 ms idle is not yet too long.
    now = 30999ms;
    second.reset();
    EXPECT_TRUE(freed.empty());
    // One millisecond more is, but only a give-back looks.
    now = 31000ms;
    EXPECT_TRUE(freed.empty());
    third.reset();
    EXPECT_EQ(freed, std::vector<void*>{const_cast<void*>(firstBlock)});

    // A block that comes back again starts its idle time afresh.
    BufferPtr reused = create(64, 64);
    EXPECT_EQ(reused->constData(), secondBlock);
    now = 50000ms;
    reused.reset();
    now = 79000ms;
    fourth.reset();
    EXPECT_FALSE(wasFreed(secondBlock)); // 29000 ms since it came back the second time
    EXPECT_TRUE(wasFreed(thirdBlock));   // 48000 ms

    // A factory that nobody uses any more keeps its blocks until it goes.
    now = 1000000ms;
    EXPECT_EQ(freed.size(), 2u);
    factory.reset();
    EXPECT_EQ(freed.size(), allocated.size());
}

TEST_F(PixelBufferFactoryTest, AnEmptiedSlotTakesANewBlock)
{
    BufferPtr buffer = create(64, 64);
    BufferPtr trigger = create(64, 64);
    buffer.reset();
    now = 40000ms;
    trigger.reset();
    // Both came back 40 s apart: the first was freed by the second's give-back, the second waits.
    ASSERT_EQ(freed.size(), 1u);

    // The first reuses the waiting block; the other 255 are new and fill the emptied slot and the 254 never used.
    std::vector<BufferPtr> buffers = hold(cacheSlots);
    EXPECT_EQ(allocated.size(), 2u + 255u);
    buffers.clear();
    // None came back uncached.
    EXPECT_EQ(freed.size(), 1u);
}

TEST_F(PixelBufferFactoryTest, HandsOutUncachedBlocksOnceAll256SlotsHoldOne)
{
    std::vector<BufferPtr> cached = hold(cacheSlots);
    BufferPtr uncached = create(16, 16);
    ASSERT_EQ(allocated.size(), std::size_t(cacheSlots) + 1);
    void const* const uncachedBlock = uncached->constData();

    uncached.reset();
    EXPECT_EQ(freed, std::vector<void*>{const_cast<void*>(uncachedBlock)});
    cached.clear();
    EXPECT_EQ(freed.size(), 1u);

    // Every cached block is lent again before anything new is allocated.
    cached = hold(cacheSlots);
    EXPECT_EQ(allocated.size(), std::size_t(cacheSlots) + 1);
    cached.clear();

    factory.reset();
    EXPECT_EQ(freed.size(), allocated.size());
}

TEST_F(PixelBufferFactoryTest, AFailedAllocationIsReportedAndTakesNoSlot)
{
    failAllocations = true;
    for (int i = 0; i < cacheSlots + 44; ++i) {
        EXPECT_THROW(create(16, 16), std::runtime_error);
    }
    failAllocations = false;

    // Had a failure kept a slot, fewer than 256 of these could be cached and some would be freed at once.
    std::vector<BufferPtr> buffers = hold(cacheSlots);
    buffers.clear();
    EXPECT_TRUE(freed.empty());
    buffers = hold(cacheSlots);
    EXPECT_EQ(allocated.size(), std::size_t(cacheSlots));
}

TEST_F(PixelBufferFactoryTest, ABufferLivesOnThroughItsOwnReferences)
{
    BufferPtr held = create(64, 64);
    core::media::PixelBufferRef kept = held.ref();
    void const* const block = held->constData();
    held.reset();

    // Still lent: another request gets a block of its own.
    EXPECT_EQ(kept->retainCount(), 1u);
    BufferPtr other = create(64, 64);
    EXPECT_NE(other->constData(), block);

    kept = core::media::PixelBufferRef();
    BufferPtr again = create(64, 64);
    EXPECT_EQ(again->constData(), block);
}

TEST_F(PixelBufferFactoryTest, ABufferMayOutliveTheFactory)
{
    BufferPtr kept = create(64, 64);
    std::memset(kept->data(), 0x11, kept->bufferSize());
    factory.reset();
    EXPECT_TRUE(freed.empty());
    kept.reset();
    EXPECT_EQ(freed.size(), 1u);
}

TEST_F(PixelBufferFactoryTest, ACachedBufferConvertsIntoACachedBuffer)
{
    BufferPtr source = create(64, 64, PixelFormat::ARGB32);
    BufferPtr converted(core::media::convert(*factory, source.buffer(), PixelFormat::VUY2));
    ASSERT_EQ(allocated.size(), 2u);
    EXPECT_EQ(converted->constData(), allocated[1]);
    converted.reset();
    source.reset();
    EXPECT_TRUE(freed.empty());

    // Both blocks are back in the cache and serve the next two requests.
    BufferPtr a = create(64, 64);
    BufferPtr b = create(32, 32);
    EXPECT_EQ(allocated.size(), 2u);
}

TEST_F(PixelBufferFactoryTest, PassesTheFailureOfABuffersOwnChecksThrough)
{
    EXPECT_THROW(create(641, 480, PixelFormat::VUY2), std::invalid_argument);
    EXPECT_THROW(create(16, 0), std::invalid_argument);
    // No platform layout holds these.
    EXPECT_THROW(create(64, 64, PixelFormat::YVU9), std::invalid_argument);
    EXPECT_THROW(create(64, 64, PixelFormat::RawData), std::invalid_argument);
    EXPECT_TRUE(allocated.empty());
}
