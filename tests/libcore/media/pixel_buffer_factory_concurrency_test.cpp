// Several threads making and giving back pixel buffers through one factory at the same time. Each thread fills
// every buffer it gets with a pattern of its own and checks it before giving the buffer back: a block lent to two
// holders at once shows as a broken pattern here, and as a data race under ThreadSanitizer.

#include "libcore/media/pixel_buffer_factory.h"
#include "tests/libcore/media/media_test_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

using core::media::PixelBufferFactory;
using core::media::PixelFormat;
using media_test::BufferPtr;

namespace {

#ifdef VZ_TSAN
constexpr int iterationsPerThread = 300;
#else
constexpr int iterationsPerThread = 4000;
#endif
constexpr int threadCount = 8;

struct Load
{
    // How many buffers a thread holds at once; 8 threads holding 40 each outgrow the 256 slots.
    int heldPerThread;
    // Moves the shared clock on by this much at every give-back, so idle blocks are swept while others are lent.
    int clockStepMs;
};

std::ostream& operator<<(std::ostream& out, Load const& load)
{
    return out << load.heldPerThread << " held per thread, clock step " << load.clockStepMs << " ms";
}

struct Held
{
    BufferPtr buffer;
    std::uint8_t pattern;
};

// Compared with memcmp against a scratch row of the pattern: ThreadSanitizer checks memcmp and memset as whole
// ranges, where a byte loop would be instrumented byte by byte.
bool holdsPattern(BufferPtr const& buffer, std::uint8_t pattern)
{
    constexpr std::size_t chunk = 4096;
    thread_local std::uint8_t expected[chunk];
    std::memset(expected, pattern, chunk);
    std::uint8_t const* const data = buffer->constData();
    for (std::size_t offset = 0; offset < buffer->bufferSize(); offset += chunk) {
        std::size_t const length = std::min(chunk, buffer->bufferSize() - offset);
        if (std::memcmp(data + offset, expected, length) != 0) {
            return false;
        }
    }
    return true;
}

class PixelBufferFactoryConcurrency : public testing::TestWithParam<Load>
{
};

} // namespace

TEST_P(PixelBufferFactoryConcurrency, NoBlockIsLentToTwoHoldersAtOnce)
{
    Load const load = GetParam();
    std::atomic<std::int64_t> clock{0};
    std::atomic<int> blocksAllocated{0};
    std::atomic<int> blocksFreed{0};
    PixelBufferFactory::Backend backend;
    backend.clock = [&clock] { return std::chrono::milliseconds(clock.load(std::memory_order_relaxed)); };
    backend.allocateBlock = [&blocksAllocated](std::size_t byteCount) -> void* {
        blocksAllocated.fetch_add(1, std::memory_order_relaxed);
        return std::aligned_alloc(32, (byteCount + 31) & ~std::size_t(31));
    };
    backend.freeBlock = [&blocksFreed](void* block) {
        blocksFreed.fetch_add(1, std::memory_order_relaxed);
        std::free(block);
    };
    std::optional<PixelBufferFactory> factory(std::in_place, backend);

    std::atomic<int> brokenPatterns{0};
    std::atomic<int> misaligned{0};
    std::atomic<int> errors{0};
    std::atomic<bool> go{false};

    auto work = [&](int threadIndex) {
        while (!go.load(std::memory_order_acquire)) {
            std::this_thread::yield();
        }
        try {
            std::deque<Held> held;
            std::uint32_t random = 0x2545f491u * std::uint32_t(threadIndex + 1);
            auto giveBackOldest = [&] {
                Held& oldest = held.front();
                if (!holdsPattern(oldest.buffer, oldest.pattern)) {
                    brokenPatterns.fetch_add(1, std::memory_order_relaxed);
                }
                held.pop_front();
                clock.fetch_add(load.clockStepMs, std::memory_order_relaxed);
            };
            for (int i = 0; i < iterationsPerThread; ++i) {
                random ^= random << 13;
                random ^= random >> 17;
                random ^= random << 5;
                // Sizes from 1 KiB to 64 KiB, so blocks are reused for smaller frames and passed over for larger.
                int const width = 16 * int(1 + random % 16);
                int const height = 16 * int(1 + (random >> 8) % 16);
                // One thread-specific, ever-changing pattern per buffer: a block shared with another holder,
                // of this thread or another, is overwritten with a different byte.
                auto const pattern = std::uint8_t(1 + threadIndex * 29 + i * 7);

                BufferPtr buffer;
                if (random % 4 == 0) {
                    // Conversion takes a second block from the same cache while the first is lent.
                    BufferPtr source(factory->create(width, height, PixelFormat::ARGB));
                    std::memset(source->data(), pattern, source->bufferSize());
                    buffer = BufferPtr(core::media::convert(*factory, source.buffer(), PixelFormat::ARGB32));
                    // Reordering the bytes of a uniform pixel leaves it uniform.
                    if (!holdsPattern(source, pattern)) {
                        brokenPatterns.fetch_add(1, std::memory_order_relaxed);
                    }
                } else {
                    buffer = BufferPtr(factory->create(width, height, PixelFormat::ARGB32));
                    std::memset(buffer->data(), pattern, buffer->bufferSize());
                }
                if (reinterpret_cast<std::uintptr_t>(buffer->constData()) % 32 != 0) {
                    misaligned.fetch_add(1, std::memory_order_relaxed);
                }
                held.push_back({std::move(buffer), pattern});
                if (int(held.size()) > load.heldPerThread) {
                    giveBackOldest();
                }
                if (i % 64 == 0) {
                    std::this_thread::yield();
                }
            }
            while (!held.empty()) {
                giveBackOldest();
            }
        } catch (...) {
            errors.fetch_add(1, std::memory_order_relaxed);
        }
    };

    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back(work, i);
    }
    go.store(true, std::memory_order_release);
    for (std::thread& thread : threads) {
        thread.join();
    }

    EXPECT_EQ(errors.load(), 0);
    EXPECT_EQ(brokenPatterns.load(), 0);
    EXPECT_EQ(misaligned.load(), 0);
    EXPECT_GT(blocksAllocated.load(), 0);
    factory.reset();
    // Every block the cache took was freed exactly once, the swept, the uncached and the cached ones alike.
    EXPECT_EQ(blocksFreed.load(), blocksAllocated.load());
}

INSTANTIATE_TEST_SUITE_P(Loads, PixelBufferFactoryConcurrency,
                         testing::Values(Load{3, 0}, Load{3, 5000}, Load{40, 0}, Load{40, 1000}));

TEST(PixelBufferFactoryConcurrencyDefaults, WorksWithItsOwnClockAndMemory)
{
    PixelBufferFactory factory;
    std::atomic<int> brokenPatterns{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&factory, &brokenPatterns, t] {
            for (int i = 0; i < iterationsPerThread / 4; ++i) {
                auto const pattern = std::uint8_t(t * 64 + i % 64);
                BufferPtr const buffer(factory.create(128, 64 + (i % 3) * 32, PixelFormat::ARGB32));
                std::memset(buffer->data(), pattern, buffer->bufferSize());
                std::this_thread::yield();
                if (!holdsPattern(buffer, pattern)) {
                    brokenPatterns.fetch_add(1, std::memory_order_relaxed);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(brokenPatterns.load(), 0);
}

// Each thread keeps the pools it made, and a pool keeps its factory's cache. Once the factory is gone, that cache
// must hold no memory and call the backend no more, though the threads live on: blocks given back while the
// factory goes, and after, are freed as they come back.
TEST(PixelBufferFactoryConcurrencyClosing, BlocksGivenBackAsTheFactoryGoesAreAllFreedBeforeTheThreadsEnd)
{
    constexpr int workerCount = 4;
    constexpr int heldPerWorker = 6;
    std::atomic<int> blocksAllocated{0};
    std::atomic<int> blocksFreed{0};
    PixelBufferFactory::Backend backend;
    backend.allocateBlock = [&blocksAllocated](std::size_t byteCount) -> void* {
        blocksAllocated.fetch_add(1, std::memory_order_relaxed);
        return std::aligned_alloc(32, (byteCount + 31) & ~std::size_t(31));
    };
    backend.freeBlock = [&blocksFreed](void* block) {
        blocksFreed.fetch_add(1, std::memory_order_relaxed);
        std::free(block);
    };
    std::optional<PixelBufferFactory> factory(std::in_place, backend);

    std::atomic<int> ready{0};
    std::atomic<bool> giveBack{false};
    std::atomic<int> givenBack{0};
    std::atomic<bool> end{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < workerCount; ++t) {
        threads.emplace_back([&, t] {
            {
                std::vector<BufferPtr> held;
                for (int i = 0; i < heldPerWorker; ++i) {
                    held.emplace_back(factory->create(32 + 16 * t, 16 + 16 * i, PixelFormat::ARGB32));
                }
                // Half go back before the factory goes, into the cache.
                held.resize(heldPerWorker / 2);
                ready.fetch_add(1, std::memory_order_release);
                while (!giveBack.load(std::memory_order_acquire)) {
                    std::this_thread::yield();
                }
                // The rest go back while the factory goes.
            }
            givenBack.fetch_add(1, std::memory_order_release);
            while (!end.load(std::memory_order_acquire)) {
                std::this_thread::yield();
            }
        });
    }
    while (ready.load(std::memory_order_acquire) != workerCount) {
        std::this_thread::yield();
    }
    giveBack.store(true, std::memory_order_release);
    factory.reset();
    while (givenBack.load(std::memory_order_acquire) != workerCount) {
        std::this_thread::yield();
    }
    // A block one worker gave back early may have been lent again to another, so the count is no more than this.
    EXPECT_LE(blocksAllocated.load(), workerCount * heldPerWorker);
    EXPECT_GE(blocksAllocated.load(), workerCount * heldPerWorker / 2);
    EXPECT_EQ(blocksFreed.load(), blocksAllocated.load());

    end.store(true, std::memory_order_release);
    for (std::thread& thread : threads) {
        thread.join();
    }
    // The threads' pools went with them, and their cache with the last: nothing was left to free.
    EXPECT_EQ(blocksFreed.load(), blocksAllocated.load());
}
