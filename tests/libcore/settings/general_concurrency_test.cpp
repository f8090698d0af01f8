#include "libcore/settings/general.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// The video thread reads the GPU buffer count while the settings page changes it: the reader never sees a value
// that was not set, nor an older one after a newer.
TEST(GeneralConcurrency, GpuBuffersCountIsReadOnAnotherThreadWhileItChanges)
{
    core::settings::General general;
    general.setGpuBuffersCount(0);
    int const last = 60;
    std::atomic<bool> done{false};
    std::atomic<bool> reading{false};
    int readings = 0;
    bool ordered = true;
    bool inRange = true;
    std::thread reader([&] {
        int previous = 0;
        while (!done.load()) {
            int const seen = general.gpuBuffersCount();
            inRange = inRange && seen >= 0 && seen <= last;
            ordered = ordered && seen >= previous;
            previous = seen;
            ++readings;
            reading.store(true);
        }
    });
    // The writes must overlap the reads: on a loaded machine the reader may not have run at all before the last
    // write, and would then never read.
    while (!reading.load())
        std::this_thread::yield();
    for (int buffers = 1; buffers <= last; ++buffers)
        general.setGpuBuffersCount(buffers);
    done = true;
    reader.join();
    EXPECT_TRUE(inRange);
    EXPECT_TRUE(ordered);
    EXPECT_GT(readings, 0);
    EXPECT_EQ(general.gpuBuffersCount(), last);
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
