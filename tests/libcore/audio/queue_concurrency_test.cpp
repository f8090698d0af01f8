#include "libcore/audio/queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// A microphone's device thread pushes while the mix pops and another thread asks the counts. Frames hold their own
// index, so the consumer sees every pushed frame exactly once and in order (a full queue refuses frames, and the
// producer offers them again).
TEST(QueueThreads, AProducerAndAConsumerPassEveryFrameOnceInOrder)
{
    core::audio::helpers::Queue queue(1000, 2);
    constexpr unsigned kTotal = 1'000'000;
    std::atomic<bool> pushed{false};

    std::thread producer([&] {
        std::vector<float> block(2 * 512);
        unsigned next = 0;
        unsigned const sizes[] = {441, 17, 512, 300};
        for (unsigned k = 0; next < kTotal; ++k) {
            unsigned const count = std::min(sizes[k % 4], kTotal - next);
            for (unsigned f = 0; f < count; ++f) {
                block[2 * f] = float(next + f);
                block[2 * f + 1] = -float(next + f);
            }
            next += queue.push(block.data(), count);
        }
        pushed = true;
    });
    std::atomic<bool> observing{true};
    std::thread observer([&] {
        while (observing.load()) {
            EXPECT_LE(queue.availableSampleCount(), 1000u);
            EXPECT_LE(queue.unusedSampleCount(), 1000u);
        }
    });

    std::vector<float> out(2 * 882);
    unsigned expected = 0;
    bool failed = false;
    while (!failed) {
        bool const finished = pushed.load();
        unsigned const got = queue.pop(out.data(), expected % 2 ? 882 : 256);
        for (unsigned f = 0; f < got && !failed; ++f) {
            if (out[2 * f] != float(expected) || out[2 * f + 1] != -float(expected)) {
                ADD_FAILURE() << "frame " << expected << " came as " << out[2 * f] << ", " << out[2 * f + 1];
                failed = true;
            }
            ++expected;
        }
        if (finished && got == 0) {
            break;
        }
    }
    producer.join();
    observing = false;
    observer.join();
    EXPECT_EQ(expected, kTotal);
}

} // namespace
