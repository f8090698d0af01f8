#include "libcore/video/fps_timestamp_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>

using core::video::FPSTimestampGenerator;

// The video thread stamps frames while another thread restarts the clock and changes the rate. Relative
// timestamps are times since a restart, so none may come out negative however the calls interleave.
TEST(FPSTimestampGeneratorConcurrency, RestartsFromAnotherThreadNeverGiveNegativeTimes)
{
    FPSTimestampGenerator generator(false);
    generator.setTargetFPS(30);
    std::atomic<bool> stop{false};
    std::atomic<int> restarts{0};

    std::thread controller([&] {
        int round = 0;
        while (!stop.load()) {
            generator.restart();
            generator.setTargetFPS(round++ % 2 ? 30 : 60);
            restarts.fetch_add(1);
            std::this_thread::yield();
        }
    });

    // The stamps must overlap the restarts: on a loaded machine the controller may not get the processor before
    // the stamping is over.
    while (restarts.load() == 0)
        std::this_thread::yield();
    std::int64_t negative = 0;
    std::int64_t smallest = 0;
    for (int i = 0; i < 200'000; ++i) {
        std::int64_t const t = generator.currentTimestamp();
        if (t < 0) {
            ++negative;
            smallest = std::min(smallest, t);
        }
    }
    stop = true;
    controller.join();

    EXPECT_EQ(negative, 0) << "smallest " << smallest;
    EXPECT_GT(restarts.load(), 0);
}

TEST(FPSTimestampGeneratorConcurrency, SeveralStampingThreadsShareOneGenerator)
{
    FPSTimestampGenerator generator(true);
    generator.setTargetFPS(60);
    std::atomic<std::int64_t> zeroes{0};
    auto stamp = [&] {
        for (int i = 0; i < 50'000; ++i) {
            if (generator.currentTimestamp() <= 0) {
                zeroes.fetch_add(1);
            }
        }
    };
    std::thread first(stamp);
    std::thread second(stamp);
    std::thread restarter([&] {
        for (int i = 0; i < 2000; ++i) {
            generator.restart();
        }
    });
    first.join();
    second.join();
    restarter.join();
    // Absolute timestamps are the monotonic clock, never 0 on a running machine.
    EXPECT_EQ(zeroes.load(), 0);
}
