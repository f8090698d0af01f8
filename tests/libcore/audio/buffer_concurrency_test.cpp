#include "libcore/audio/buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

namespace audio = core::audio;

// A capture thread writes while the mix reads and another thread asks the counts. Every frame holds its own index
// in both channels and is stamped with it (a rate of 1000 frames a second makes a frame one millisecond), so each
// read can check what it got: frames in rising order, the time stamp of its first frame, silence after a short
// read. Overflow may drop frames, never reorder or mix them.
TEST(TimestampedBufferThreads, ACaptureThreadAndTheMixShareTheRing)
{
    audio::Buffer buffer(2000, 2, 1000);
    constexpr unsigned kTotal = 2'000'000;
    std::atomic<bool> written{false};

    std::thread producer([&] {
        std::vector<float> block(2 * 700);
        unsigned sizes[] = {441, 700, 13, 512};
        unsigned next = 0;
        for (unsigned k = 0; next < kTotal; ++k) {
            unsigned const count = std::min(sizes[k % 4], kTotal - next);
            for (unsigned f = 0; f < count; ++f) {
                block[2 * f] = float(next + f);
                block[2 * f + 1] = float(next + f);
            }
            buffer.write(block.data(), count, next);
            next += count;
            if (k % 64 == 0) {
                std::this_thread::yield();
            }
        }
        written = true;
    });
    std::atomic<bool> observing{true};
    std::thread observer([&] {
        while (observing.load()) {
            unsigned const available = buffer.availableSamples();
            EXPECT_LE(available, 2000u);
            // The read count first: the written count can only have grown since.
            auto const readCount = buffer.readedSamples();
            auto const writtenCount = buffer.writtenSamples();
            EXPECT_LE(readCount, writtenCount);
            buffer.isIntersectWithTimeRange(0, kTotal);
        }
    });

    std::vector<float> out(2 * 882);
    long long lastIndex = -1;
    unsigned taken = 0;
    unsigned shortReads = 0;
    bool failed = false;
    for (unsigned k = 0; !failed; ++k) {
        bool const finished = written.load();
        unsigned const want = k % 3 == 0 ? 882 : 300;
        long long stamp = -1;
        unsigned const got = buffer.read(out.data(), want, &stamp);
        if (k % 5 == 0) {
            buffer.skipSamples(1);
        }
        if (got != 0 && stamp != (long long)out[0]) {
            ADD_FAILURE() << "read " << k << " reported " << stamp << " for frame " << out[0];
            failed = true;
        }
        for (unsigned f = 0; f < want && !failed; ++f) {
            float const left = out[2 * f];
            if (left != out[2 * f + 1]) {
                ADD_FAILURE() << "the channels of one frame differ in read " << k;
                failed = true;
            } else if (f < got) {
                if ((long long)left <= lastIndex) {
                    ADD_FAILURE() << "frame " << left << " after " << lastIndex << " in read " << k;
                    failed = true;
                }
                lastIndex = (long long)left;
            } else if (left != 0.0f) {
                ADD_FAILURE() << "no silence after a short read " << k;
                failed = true;
            }
        }
        taken += got;
        shortReads += got < want;
        if (finished && got == 0) {
            break;
        }
    }
    producer.join();
    observing = false;
    observer.join();
    EXPECT_EQ(lastIndex, kTotal - 1) << "the last frame written is the last one read";
    EXPECT_GT(taken, 0u);
    EXPECT_EQ(buffer.writtenSamples(), kTotal);
    EXPECT_EQ(buffer.readedSamples(), kTotal);
}

} // namespace
