/*
 * Checks that a reference-counted object starts with one reference and is deleted exactly once, by
 * whichever release drops the last, first on one thread and then with eight competing.
 */
#include "libcore/media/ref_object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using core::media::RefObject;

namespace {

// Makes deletion observable after the object is gone, so the counter lives outside it and must
// outlive it.
class Counted : public RefObject
{
public:
    explicit Counted(std::atomic<int>* deletions) : m_deletions(deletions) {}
    ~Counted() override { m_deletions->fetch_add(1); }

private:
    std::atomic<int>* m_deletions;
};

TEST(RefObject, LastReleaseDeletes)
{
    std::atomic<int> deletions{0};
    auto* object = new Counted(&deletions);
    EXPECT_EQ(object->refCount(), 1u);
    object->aquire();
    object->aquire();
    EXPECT_EQ(object->refCount(), 3u);
    object->release();
    object->release();
    EXPECT_EQ(object->refCount(), 1u);
    EXPECT_EQ(deletions.load(), 0);
    object->release();
    EXPECT_EQ(deletions.load(), 1);
}

// Buffers are shared between capture, render and consumer threads; every reference taken on one thread and
// dropped on another must balance, and the object must go exactly once.
TEST(RefObject, CountsAcrossThreads)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    for (int repeat = 0; repeat < 5; ++repeat) {
        std::atomic<int> deletions{0};
        auto* object = new Counted(&deletions);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // Taken before the thread starts; taken inside it, the creator's release below could
            // delete the object first.
            object->aquire();
            threads.emplace_back([object] {
                for (int i = 0; i < kRounds; ++i) {
                    object->aquire();
                    object->release();
                }
                object->release();
            });
        }
        // Released before joining, so the final release may fall to any thread.
        object->release();
        for (std::thread& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(deletions.load(), 1);
    }
}

} // namespace
