// Decoders take their frames from a pool on their own thread while the render thread, the preview and the
// recorders let them go on theirs, and the pool may be replaced (a new picture size) with frames still out. A block
// must never be lent to two holders at once, and the count of blocks must come out even.

#include "platform/media/pixel_buffer.h"
#include "platform/media/pixel_buffer_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using platform::media::PixelBuffer;
using platform::media::PixelBufferPool;
using platform::media::Ref;
namespace pixel_format = platform::media::pixel_format;

namespace {

using LockMode = PixelBuffer::LockMode;

#ifdef VZ_TSAN
constexpr int kPoolRounds = 150;
#else
constexpr int kPoolRounds = 1500;
#endif
constexpr int kPoolThreads = 6;
constexpr std::size_t kPoolCap = 4;

// Each thread stamps every buffer it takes with its own byte and checks it after a yield: a block lent to two
// holders at once shows another thread's byte. Half the buffers go on to a shared queue and are let go by
// another thread, as frames are. A pool that keeps no free blocks counts its buffers without its lock.
class PixelBufferPoolConcurrency : public testing::TestWithParam<std::size_t>
{
};

TEST_P(PixelBufferPoolConcurrency, ThreadsTakeAndReleaseAtOnce)
{
    std::size_t const cap = GetParam();
    std::shared_ptr<PixelBufferPool> const pool = PixelBufferPool::create(pixel_format::BGRA, 32, 8, cap);
    std::mutex queueMutex;
    std::deque<Ref<PixelBuffer>> handedOver;
    std::atomic<int> clashes{0};
    std::atomic<int> failures{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kPoolThreads; ++t) {
        threads.emplace_back([&, stamp = std::uint8_t(t + 1)] {
            while (!go.load()) {
                std::this_thread::yield();
            }
            for (int round = 0; round < kPoolRounds; ++round) {
                Ref<PixelBuffer> buffer;
                try {
                    buffer = Ref<PixelBuffer>::adopt(pool->createPixelBuffer());
                } catch (...) {
                    failures.fetch_add(1);
                    continue;
                }
                if (!buffer->lockBaseAddress(LockMode::ReadWrite)) {
                    failures.fetch_add(1);
                    continue;
                }
                std::uint8_t* const base = buffer->baseAddress();
                std::memset(base, stamp, buffer->dataSize());
                std::this_thread::yield();
                for (std::size_t index = 0; index < buffer->dataSize(); ++index) {
                    if (base[index] != stamp) {
                        clashes.fetch_add(1);
                        break;
                    }
                }
                buffer->unlockBaseAddress(LockMode::ReadWrite);
                if (round % 2 == 0) {
                    Ref<PixelBuffer> other;
                    {
                        std::lock_guard<std::mutex> lock(queueMutex);
                        handedOver.push_back(buffer);
                        if (handedOver.size() > 2) {
                            other = handedOver.front();
                            handedOver.pop_front();
                        }
                    }
                    // Let go outside the queue's lock, as a consumer would.
                    other = Ref<PixelBuffer>();
                }
                buffer = Ref<PixelBuffer>();
            }
        });
    }
    go.store(true);
    for (std::thread& thread : threads) {
        thread.join();
    }
    handedOver.clear();
    EXPECT_EQ(clashes.load(), 0);
    EXPECT_EQ(failures.load(), 0);
    EXPECT_LE(pool->freeBufferCount(), cap);
    EXPECT_EQ(pool->bufferCount(), pool->freeBufferCount()) << "a block lost or counted twice";
}

INSTANTIATE_TEST_SUITE_P(Caps, PixelBufferPoolConcurrency, testing::Values(kPoolCap, std::size_t(0)));

// The pool goes while other threads still let its buffers go: each block is freed once, by whichever side is
// last (ThreadSanitizer and AddressSanitizer see a race or a double free).
TEST_F(PixelBufferPoolConcurrency, PoolGoesWhileBuffersComeBack)
{
    for (int round = 0; round < kPoolRounds / 10; ++round) {
        std::shared_ptr<PixelBufferPool> pool = PixelBufferPool::create(pixel_format::NV12, 16, 8, kPoolCap);
        std::vector<Ref<PixelBuffer>> buffers;
        for (int index = 0; index < kPoolThreads * 2; ++index) {
            buffers.push_back(Ref<PixelBuffer>::adopt(pool->createPixelBuffer()));
        }
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < kPoolThreads; ++t) {
            threads.emplace_back(
                [&go, mine = std::vector<Ref<PixelBuffer>>{buffers[2 * t], buffers[2 * t + 1]}]() mutable {
                    while (!go.load()) {
                        std::this_thread::yield();
                    }
                    mine.clear();
                });
        }
        buffers.clear();
        go.store(true);
        pool.reset();
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
}

} // namespace
