#include "platform/executor/serial_queue.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::executor::SerialQueue;
using namespace std::chrono_literals;

// What the tasks did, in the order they did it.
class Trace
{
public:
    void add(int step)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_steps.push_back(step);
        m_changed.notify_all();
    }

    bool waitForSize(std::size_t size)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return m_steps.size() >= size; });
    }

    std::vector<int> steps() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_steps;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int> m_steps;
};

// A door a task waits at until the test opens it.
class Gate
{
public:
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }

    void pass()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Whether the stopping thread has begun the stop: from then on posts are refused.
void waitUntilRefusing(SerialQueue& queue)
{
    while (queue.postAfter(1h, [] {}))
        std::this_thread::yield();
}

struct DelayCase
{
    char const* name;
    std::vector<int> delaysMs; // the task's delay, posted in this order; the task records its index
    std::vector<int> expected;
};

class SerialQueueDelays : public ::testing::TestWithParam<DelayCase>
{
};

TEST_P(SerialQueueDelays, TasksRunByDueTimeThenByPostingOrder)
{
    DelayCase const& c = GetParam();
    Trace trace;
    SerialQueue queue;
    // Held at the start, so that every task is queued before the first one is chosen.
    Gate gate;
    ASSERT_TRUE(queue.post([&] { gate.pass(); }));
    for (std::size_t i = 0; i < c.delaysMs.size(); ++i) {
        int const index = static_cast<int>(i);
        auto task = [&trace, index] { trace.add(index); };
        ASSERT_TRUE(c.delaysMs[i] == 0 ? queue.post(task)
                                       : queue.postAfter(std::chrono::milliseconds(c.delaysMs[i]), task));
    }
    gate.open();
    ASSERT_TRUE(trace.waitForSize(c.expected.size()));
    EXPECT_EQ(trace.steps(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Orders, SerialQueueDelays,
                         ::testing::Values(DelayCase{"Immediate", {0, 0, 0, 0}, {0, 1, 2, 3}},
                                           DelayCase{"DelayedAfterImmediate", {60, 0, 30, 0}, {1, 3, 2, 0}},
                                           DelayCase{"EqualDelaysKeepTheirOrder", {40, 40, 40}, {0, 1, 2}}),
                         [](::testing::TestParamInfo<DelayCase> const& info) { return std::string(info.param.name); });

struct StopCase
{
    char const* name;
    SerialQueue::Pending pending;
    std::vector<int> expected;
};

class SerialQueueStop : public ::testing::TestWithParam<StopCase>
{
};

// The running task finishes in both ways; the queued ones run or go as told, a delayed one that is not due never
// runs, and a post during the stop is refused.
TEST_P(SerialQueueStop, PendingTasksRunOrGoAsTold)
{
    StopCase const& c = GetParam();
    Trace trace;
    Gate gate;
    std::promise<void> running;
    auto queue = std::make_unique<SerialQueue>();
    ASSERT_TRUE(queue->post([&] {
        running.set_value();
        gate.pass();
        trace.add(1);
    }));
    ASSERT_TRUE(queue->post([&] { trace.add(2); }));
    ASSERT_TRUE(queue->postAfter(1h, [&] { trace.add(99); }));
    ASSERT_TRUE(queue->post([&] { trace.add(3); }));
    // The first task is the running one when the stop begins, not a pending one.
    running.get_future().wait();
    std::thread stopper([&] { queue->stop(c.pending); });
    waitUntilRefusing(*queue);
    EXPECT_FALSE(queue->post([&] { trace.add(100); }));
    gate.open();
    stopper.join();
    EXPECT_EQ(trace.steps(), c.expected);
    queue.reset();
    EXPECT_EQ(trace.steps(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Ways, SerialQueueStop,
                         ::testing::Values(StopCase{"Drop", SerialQueue::Pending::Drop, {1}},
                                           StopCase{"Run", SerialQueue::Pending::Run, {1, 2, 3}}),
                         [](::testing::TestParamInfo<StopCase> const& info) { return std::string(info.param.name); });

// The first task holds the queue until its destructor has begun (the queue refuses posts), so the second one is
// still pending when the destructor decides about it. The destructor joins the thread that runs the first task, so
// the queue lives while that task asks it.
TEST(SerialQueueLife, TheDestructorDealsWithPendingTasksAsItsOptionsSay)
{
    for (SerialQueue::Pending pending : {SerialQueue::Pending::Drop, SerialQueue::Pending::Run}) {
        Trace trace;
        {
            SerialQueue::Options options;
            options.whenDestroyed = pending;
            SerialQueue queue(options);
            ASSERT_TRUE(queue.post([&] { waitUntilRefusing(queue); }));
            ASSERT_TRUE(queue.post([&] { trace.add(1); }));
        }
        EXPECT_EQ(trace.steps().size(), pending == SerialQueue::Pending::Run ? 1u : 0u);
    }
}

// A task that destroys its own queue (the last owner let go of it on the queue's thread) neither joins itself nor
// leaves its tasks behind: the thread ends by itself and what was queued is destroyed, unrun.
TEST(SerialQueueLife, ATaskMayDestroyItsOwnQueue)
{
    auto queue = std::make_unique<SerialQueue>();
    std::promise<void> destroyed;
    Trace trace;
    Gate gate;
    std::weak_ptr<int> leftover;
    {
        auto held = std::make_shared<int>(7);
        leftover = held;
        ASSERT_TRUE(queue->post([&] {
            gate.pass();
            queue.reset();
            destroyed.set_value();
        }));
        ASSERT_TRUE(queue->post([&trace, held] { trace.add(*held); }));
    }
    gate.open();
    ASSERT_EQ(destroyed.get_future().wait_for(10s), std::future_status::ready);
    // The queued task (and what it holds) goes as the thread ends, which it does without anybody joining it.
    auto const deadline = std::chrono::steady_clock::now() + 10s;
    while (!leftover.expired() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(leftover.expired());
    EXPECT_TRUE(trace.steps().empty());
}

TEST(SerialQueueLife, AStopFromATaskDrainsWhenAsked)
{
    SerialQueue queue;
    Trace trace;
    Gate gate;
    ASSERT_TRUE(queue.post([&] {
        gate.pass();
        queue.stop(SerialQueue::Pending::Run);
        trace.add(1);
    }));
    ASSERT_TRUE(queue.post([&] { trace.add(2); }));
    gate.open();
    ASSERT_TRUE(trace.waitForSize(2));
    EXPECT_EQ(trace.steps(), (std::vector<int>{1, 2}));
    EXPECT_FALSE(queue.post([] {}));
}

TEST(SerialQueueLife, AFailingTaskIsReportedAndTheNextOneRuns)
{
    std::mutex mutex;
    std::vector<std::string> failures;
    SerialQueue::Options options;
    options.failed = [&](char const* what) {
        std::lock_guard<std::mutex> lock(mutex);
        failures.emplace_back(what);
    };
    SerialQueue queue(options);
    Trace trace;
    ASSERT_TRUE(queue.post([] { throw std::runtime_error("broken task"); }));
    ASSERT_TRUE(queue.post([] { throw 5; }));
    ASSERT_TRUE(queue.post([&] { trace.add(1); }));
    ASSERT_TRUE(trace.waitForSize(1));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(failures, (std::vector<std::string>{"broken task", "unknown exception"}));
}

TEST(SerialQueueLife, TheThreadCarriesTheEndOfItsName)
{
    SerialQueue::Options options;
    options.name = "queue.Callback.DisplayCapturer";
    SerialQueue queue(options);
    char name[32] = {};
    ASSERT_TRUE(queue.postAndWait([&] { pthread_getname_np(pthread_self(), name, sizeof name); }));
    EXPECT_STREQ(name, "DisplayCapturer");
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueueWait, TheWaiterSeesWhatTheTaskDid)
{
    SerialQueue queue;
    int value = 0;
    std::thread::id ranOn;
    ASSERT_TRUE(queue.postAndWait([&] {
        value = 42;
        ranOn = std::this_thread::get_id();
    }));
    EXPECT_EQ(value, 42);
    EXPECT_NE(ranOn, std::this_thread::get_id());
}

// Waiting on the queue's own thread would wait for ever: the task runs at once instead.
TEST(SerialQueueWait, FromTheQueuesOwnThreadTheTaskRunsAtOnce)
{
    SerialQueue queue;
    std::promise<bool> result;
    ASSERT_TRUE(queue.post([&] {
        bool inner = false;
        bool const ran = queue.isCurrent() && queue.postAndWait([&] { inner = true; });
        result.set_value(ran && inner);
    }));
    auto future = result.get_future();
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(future.get());
}

// A waiter whose task a stop drops is let go, and told it did not run.
TEST(SerialQueueWait, AWaiterWhoseTaskIsDroppedIsReleased)
{
    SerialQueue queue;
    Gate gate;
    ASSERT_TRUE(queue.post([&] { gate.pass(); }));
    std::atomic<bool> ran{false};
    auto waited = std::async(std::launch::async, [&] { return queue.postAndWait([&] { ran = true; }); });
    std::thread stopper([&] { queue.stop(SerialQueue::Pending::Drop); });
    waitUntilRefusing(queue);
    gate.open();
    stopper.join();
    ASSERT_EQ(waited.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(waited.get());
    EXPECT_FALSE(ran.load());
}

TEST(SerialQueueWait, AFailedOrRefusedTaskIsNotCountedAsRun)
{
    SerialQueue queue;
    EXPECT_FALSE(queue.postAndWait([] { throw std::runtime_error("no"); }));
    EXPECT_FALSE(queue.postAndWait({}));
    queue.stop();
    EXPECT_FALSE(queue.postAndWait([] {}));
}

// Posts from several threads at once: each thread's tasks keep their order and none is lost.
TEST(SerialQueueThreads, ConcurrentPostsKeepEachPostersOrder)
{
    constexpr int kThreads = 4;
    constexpr int kTasks = 500;
    SerialQueue queue;
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kTasks; ++i)
                ASSERT_TRUE(queue.post([&seen, t, i] { seen[t].push_back(i); }));
        });
    }
    for (std::thread& poster : posters)
        poster.join();
    ASSERT_TRUE(queue.postAndWait([] {}));
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kTasks));
        for (int i = 0; i < kTasks; ++i)
            ASSERT_EQ(seen[t][i], i);
    }
}

} // namespace
