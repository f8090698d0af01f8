/*
 * Runs several threads against the settings store that all AppSettingsObject instances of the
 * process share. The first test makes the threads race to open it, the second lets one thread
 * write inside a transaction held by another, and the third makes threads race to bind one unbound
 * instance. Threads are lined up on a countdown so that their first calls fall close together.
 * Results are gathered per thread and checked after the join.
 */
#include "libcore/data_storing/app_settings_object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>
#include <thread>
#include <vector>

using core::AppSettingsObject;

namespace {

// The smallest persistent object: one number. The default of -1 marks a value that was not found,
// since the tests store none below zero.
class Counter : public AppSettingsObject
{
public:
    void loadFromSettings() override { value = getValue(QStringLiteral("value"), -1).toInt(); }
    bool saveToSettings(bool) override { return setValue(QStringLiteral("value"), value); }

    int value = -1;
};

// Must stay the first test of this program: the store is opened by whichever thread gets there first.
TEST(SettingsStoreConcurrency, FirstUseFromManyThreadsOpensOneStoreAndKeepsEveryWrite)
{
    constexpr int kThreads = 8;
    constexpr int kObjectsPerThread = 20;
    // Each thread counts itself down and then yields until the count is 0, so none touches the
    // store before all have started.
    std::atomic<int> waiting{kThreads};
    std::vector<std::vector<int>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            --waiting;
            while (waiting.load() > 0)
                std::this_thread::yield();
            for (int i = 0; i < kObjectsPerThread; ++i) {
                Counter counter;
                counter.value = t * 1000 + i;
                // The ID is noted only after a successful save, so a failed one shows up below as
                // a list shorter than 20.
                if (counter.save(true))
                    ids[t].push_back(counter.ID());
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    std::set<int> distinct;
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(ids[t].size(), static_cast<std::size_t>(kObjectsPerThread)) << "thread " << t;
        for (int i = 0; i < kObjectsPerThread; ++i) {
            Counter counter;
            counter.load(ids[t][i]);
            EXPECT_EQ(counter.value, t * 1000 + i);
            distinct.insert(ids[t][i]);
        }
    }
    // 8 threads with 20 objects each give 160 IDs; a smaller set means that two saves were bound
    // to the same object.
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads * kObjectsPerThread));
}

TEST(SettingsStoreConcurrency, OpenTransactionTakesInTheWritesOfOtherThreads)
{
    Counter counter;
    counter.value = 1;
    ASSERT_TRUE(counter.save(true));
    {
        AppSettingsObject::TransactionGuard guard;
        ASSERT_TRUE(guard.isOpen());
        // A thread of its own is required here, because a guard opened on this thread would nest
        // in the open transaction. The call to get() waits for it, so counter is not touched by
        // two threads at once.
        auto other = std::async(std::launch::async, [&counter] {
            AppSettingsObject::TransactionGuard second;
            bool const secondOpen = second.isOpen();
            counter.value = 2;
            bool const saved = counter.save(true);
            return std::make_pair(secondOpen, saved);
        });
        auto const [secondOpen, saved] = other.get();
        EXPECT_FALSE(secondOpen);
        EXPECT_TRUE(saved);
        Counter seen;
        // Read through the same store while the transaction is open, so the uncommitted 2 is
        // visible.
        seen.load(counter.ID());
        EXPECT_EQ(seen.value, 2);
    }
    // The guard of this thread rolled back what the other thread wrote inside its transaction.
    Counter after;
    after.load(counter.ID());
    EXPECT_EQ(after.value, 1);
}

// An instance written on several threads before it has a store object, as a layer is by the interface and the
// video thread: it binds to one object, which holds every thread's value.
TEST(SettingsStoreConcurrency, FirstWritesOfOneInstanceFromManyThreadsBindItToOneObject)
{
    class Fields : public AppSettingsObject
    {
    public:
        void loadFromSettings() override {}
        // Stores nothing, so the fields written through setValue are the only content.
        bool saveToSettings(bool) override { return true; }
    };
    constexpr int kThreads = 6;
    constexpr int kRounds = 40;
    // Whether the threads collide depends on timing, so the race is repeated with a fresh unbound
    // instance each round.
    for (int round = 0; round < kRounds; ++round) {
        Fields shared;
        std::atomic<int> waiting{kThreads};
        std::vector<std::thread> threads;
        // Elements are char and not bool: std::vector<bool> packs its bits, and threads setting
        // neighbouring ones would race on the same byte.
        std::vector<char> written(kThreads, 0);
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                --waiting;
                while (waiting.load() > 0)
                    std::this_thread::yield();
                written[t] = shared.setValue(QStringLiteral("field%1").arg(t), round * 100 + t);
            });
        }
        for (auto& thread : threads)
            thread.join();
        ASSERT_GE(shared.ID(), 0) << "round " << round;
        Fields seen;
        // A second instance bound by ID reads what the store holds for that object. Round 3,
        // thread 2 must be found there as 302.
        seen.setID(shared.ID());
        for (int t = 0; t < kThreads; ++t) {
            ASSERT_TRUE(written[t]) << "round " << round << ", thread " << t;
            EXPECT_EQ(seen.getValue(QStringLiteral("field%1").arg(t), -1).toInt(), round * 100 + t)
                << "round " << round << ": thread " << t << "'s write went to another object";
        }
    }
}

} // namespace
