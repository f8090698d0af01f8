#include "libcore/misc/thread_context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using core::misc::ThreadContext;

TEST(ThreadContext, RunsPendingJobsInPostingOrderOnce)
{
    ThreadContext context;
    std::vector<int> ran;
    context.processEvents(); // nothing pending
    for (int i = 1; i <= 5; ++i) {
        context.runAsynchronously([&ran, i] { ran.push_back(i); });
    }
    context.runAsynchronously({}); // empty: ignored
    EXPECT_TRUE(ran.empty()) << "posting must not run anything";
    context.processEvents();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4, 5}));
    context.processEvents();
    EXPECT_EQ(ran.size(), 5u);
}

TEST(ThreadContext, JobsPostedByARunningJobWaitForTheNextCall)
{
    ThreadContext context;
    std::vector<int> ran;
    context.runAsynchronously([&] {
        ran.push_back(1);
        context.runAsynchronously([&] {
            ran.push_back(3);
            context.runAsynchronously([&] { ran.push_back(4); });
        });
    });
    context.runAsynchronously([&] { ran.push_back(2); });

    context.processEvents();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    context.processEvents();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    context.processEvents();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
}

TEST(ThreadContext, DestructionDropsPendingJobsUnrun)
{
    auto resource = std::make_shared<int>(7);
    bool ran = false;
    {
        ThreadContext context;
        context.runAsynchronously([resource, &ran] { ran = true; });
        EXPECT_EQ(resource.use_count(), 2);
    }
    EXPECT_FALSE(ran);
    EXPECT_EQ(resource.use_count(), 1) << "the dropped job must be freed";
}

TEST(ThreadContext, JobsLeftBehindAThrowingJobRunNextTime)
{
    ThreadContext context;
    std::vector<int> ran;
    context.runAsynchronously([&] { ran.push_back(1); });
    context.runAsynchronously([&] {
        context.runAsynchronously([&] { ran.push_back(4); });
        throw std::runtime_error("job failed");
    });
    context.runAsynchronously([&] { ran.push_back(2); });
    context.runAsynchronously([&] { ran.push_back(3); });

    EXPECT_THROW(context.processEvents(), std::runtime_error);
    EXPECT_EQ(ran, (std::vector<int>{1}));
    context.processEvents();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
}

TEST(ThreadContext, PostingIsNotHeldUpByARunningJob)
{
    ThreadContext context;
    std::promise<void> posted;
    std::future<void> postedFuture = posted.get_future();
    bool secondRan = false;
    std::future_status waited = std::future_status::timeout;

    context.runAsynchronously([&] {
        std::thread poster([&] {
            context.runAsynchronously([&] { secondRan = true; });
            posted.set_value();
        });
        // Were the mutex held while jobs run, the poster could not get in until this job gave up.
        waited = postedFuture.wait_for(std::chrono::seconds(10));
        poster.join();
    });
    context.processEvents();
    EXPECT_EQ(waited, std::future_status::ready);
    EXPECT_FALSE(secondRan);
    context.processEvents();
    EXPECT_TRUE(secondRan);
}

TEST(ThreadContext, ManyThreadsPostWhileTheOwnerRuns)
{
    constexpr int kThreads = 4;
    constexpr int kJobs = 5000;
    ThreadContext context;
    // Touched by the owner only: the jobs run on it.
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> postersDone{0};

    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kJobs; ++i) {
                context.runAsynchronously([&seen, t, i] { seen[t].push_back(i); });
            }
            postersDone.fetch_add(1);
        });
    }
    while (postersDone.load() < kThreads) {
        context.processEvents();
        std::this_thread::yield();
    }
    for (auto& poster : posters) {
        poster.join();
    }
    context.processEvents();

    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), std::size_t(kJobs)) << "thread " << t;
        for (int i = 0; i < kJobs; ++i) {
            ASSERT_EQ(seen[t][i], i) << "thread " << t << " out of order";
        }
    }
}

// The owner's wake-up hook: once per job, after the job is in (the owner it wakes finds it) and outside the lock
// (the owner can take the jobs from inside it).
TEST(ThreadContext, WakeUpHookRunsOncePerJobWithTheJobAlreadyQueued)
{
    std::vector<int> ran;
    int wakeUps = 0;
    ThreadContext* self = nullptr;
    ThreadContext context([&] {
        ++wakeUps;
        // On this thread the poster is the owner, so it may run what is pending: a deadlock here means the hook was
        // called under the lock, nothing run means it was called before the job was queued.
        self->processEvents();
    });
    self = &context;
    context.runAsynchronously([&] { ran.push_back(1); });
    EXPECT_EQ(ran, (std::vector<int>{1}));
    context.runAsynchronously({});
    EXPECT_EQ(wakeUps, 1) << "an ignored empty job wakes nobody";
    context.runAsynchronously([&] { ran.push_back(2); });
    EXPECT_EQ(wakeUps, 2);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

// An owner that sleeps until it is woken, as the idle video thread does, loses no job to a wake-up that comes
// between its last look and its sleep.
TEST(ThreadContext, ASleepingOwnerWokenByTheHookRunsEveryJob)
{
    constexpr int kThreads = 3;
    constexpr int kJobs = 2000;
    std::mutex mutex;
    std::condition_variable condition;
    bool woken = false;
    ThreadContext context([&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            woken = true;
        }
        condition.notify_one();
    });

    std::atomic<int> ran{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&] {
            for (int i = 0; i < kJobs; ++i) {
                context.runAsynchronously([&ran] { ran.fetch_add(1, std::memory_order_relaxed); });
                if (i % 100 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    // A sleep that ran out with jobs waiting behind it: a wake-up was lost.
    int stalls = 0;
    bool timedOut = false;
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        int const before = ran.load();
        context.processEvents();
        if (timedOut && ran.load() > before)
            ++stalls;
        if (ran.load() == kThreads * kJobs || std::chrono::steady_clock::now() > deadline)
            break;
        std::unique_lock<std::mutex> lock(mutex);
        // Asleep until woken, apart from a long safety net.
        timedOut = !condition.wait_for(lock, std::chrono::seconds(2), [&] { return woken; });
        woken = false;
    }
    for (auto& poster : posters)
        poster.join();
    EXPECT_EQ(ran.load(), kThreads * kJobs);
    EXPECT_EQ(stalls, 0);
}

} // namespace
