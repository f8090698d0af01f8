// Capture buffers are shared by the capture thread, the render task thread and frame consumers: several threads
// retain, lock, read, unlock and release one buffer at once. The lent memory must go back exactly once, after the
// last holder, and lock counting must never leave the memory unlocked under a reader.

#include "platform/media/pixel_buffer.h"
#include "platform/media/sample_buffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

using platform::media::MediaTime;
using platform::media::PixelBuffer;
using platform::media::Ref;
using platform::media::SampleBuffer;
namespace pixel_format = platform::media::pixel_format;

namespace {

#ifdef VZ_TSAN
constexpr int kRounds = 60;
#else
constexpr int kRounds = 300;
#endif
constexpr int kThreads = 6;

TEST(BufferSharingConcurrency, LastHolderOnAnyThreadGivesTheMemoryBackOnce)
{
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::uint8_t> memory(64 * 4 * 4, std::uint8_t(round));
        std::atomic<int> releases{0};
        std::atomic<int> unlocks{0};
        std::atomic<int> badReads{0};
        PixelBuffer::Memory lent;
        lent.data = memory.data();
        lent.byteCount = memory.size();
        lent.release = [&] { releases.fetch_add(1); };
        lent.unlock = [&] { unlocks.fetch_add(1); };
        Ref<PixelBuffer> pixels = Ref<PixelBuffer>::adopt(
            PixelBuffer::createWithMemory(pixel_format::BGRA, 64, 4, {{0, 256}}, std::move(lent)));
        Ref<SampleBuffer> sample =
            Ref<SampleBuffer>::adopt(SampleBuffer::createForPixelBuffer(pixels.get(), MediaTime::make(round, 30)));
        pixels = Ref<PixelBuffer>();

        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, holder = sample] {
                while (!go.load()) {
                    std::this_thread::yield();
                }
                PixelBuffer* buffer = holder->pixelBuffer();
                for (int i = 0; i < 5; ++i) {
                    if (!buffer->lockBaseAddress(PixelBuffer::LockMode::ReadOnly)) {
                        badReads.fetch_add(1);
                        continue;
                    }
                    std::uint8_t const* base = buffer->baseAddress();
                    if (!base || std::memchr(base, std::uint8_t(round) ^ 0xff, buffer->dataSize()) != nullptr) {
                        badReads.fetch_add(1);
                    }
                    buffer->unlockBaseAddress(PixelBuffer::LockMode::ReadOnly);
                }
            });
        }
        sample = Ref<SampleBuffer>();
        go.store(true);
        for (std::thread& thread : threads) {
            thread.join();
        }
        ASSERT_EQ(releases.load(), 1) << "round " << round;
        ASSERT_EQ(badReads.load(), 0) << "round " << round;
        ASSERT_GE(unlocks.load(), 1);
    }
}

} // namespace
