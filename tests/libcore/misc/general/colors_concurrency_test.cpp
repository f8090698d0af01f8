/*
 * Lets eight threads ask for the colour list at the same moment and checks that they get one
 * shared, fully built list.
 */
#include "libcore/misc/colors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(ColorsConcurrencyTest, ThreadsAskingFirstAllSeeOneCompleteList)
{
    constexpr int threadCount = 8;
    std::atomic<int> waiting{threadCount};
    // Both vectors have their full size before any thread starts, and each thread writes just its
    // own slot, so no lock is needed; the joins make the results visible here.
    std::vector<QVector<core::misc::NamedColor> const*> lists(threadCount, nullptr);
    std::vector<QString> names(threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back([&, i] {
            // Start together so that the first use really races.
            waiting.fetch_sub(1);
            while (waiting.load() > 0)
                std::this_thread::yield();
            lists[i] = &core::misc::embedColors();
            names[i] = core::misc::colorName(QColor(43, 155, 216));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < threadCount; ++i) {
        EXPECT_EQ(lists[i], lists[0]);
        EXPECT_EQ(lists[i]->size(), 16);
        EXPECT_EQ(names[i], "Blue");
    }
}

} // namespace
