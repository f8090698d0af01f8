#include "libcore/metrics/action_storage.h"

#include <json/value.h>

#include <QDateTime>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using core::metrics::ActionStorage;

// Every record reads the stored value and writes it back: without one lock around both, records made at the same
// moment on several threads would overwrite one another.
TEST(MetricsActionsConcurrency, InvocationsOnSeveralThreadsAtOnceAreAllCounted)
{
    ActionStorage::deleteMetricsData();
    int const threads = 4;
    int const each = 25;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < each; ++i)
                ActionStorage::invoke("video_paint", "DrawLineCommand", QDateTime::currentDateTime());
        });
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(ActionStorage::generateJson()["invokes"]["video_paint"]["DrawLineCommand"].size(),
              unsigned(threads * each));
}

} // namespace
