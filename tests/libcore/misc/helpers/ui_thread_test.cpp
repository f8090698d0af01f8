#include "libcore/misc/helpers/ui_thread.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using core::misc::helpers::isMainThread;
using core::misc::helpers::runInUIThread;
using core::misc::helpers::runInUIThreadSync;

// Runs the UI thread's event handling until the condition holds; false when it did not within the time.
bool spinUntil(std::function<bool()> const& done, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    auto const deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

void drainEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

TEST(UIThread, TellsTheMainThreadApart)
{
    EXPECT_TRUE(isMainThread());
    bool onWorker = true;
    std::thread([&] { onWorker = isMainThread(); }).join();
    EXPECT_FALSE(onWorker);
}

TEST(UIThread, RunInUIThreadNeverRunsBeforeItReturns)
{
    int calls = 0;
    runInUIThread([&] { ++calls; });
    EXPECT_EQ(calls, 0) << "must wait for the event loop even on the UI thread";
    drainEvents();
    EXPECT_EQ(calls, 1);
    drainEvents();
    EXPECT_EQ(calls, 1);
}

TEST(UIThread, RunInUIThreadKeepsPostingOrder)
{
    std::vector<int> ran;
    for (int i = 0; i < 200; ++i) {
        runInUIThread([&ran, i] { ran.push_back(i); });
    }
    drainEvents();
    ASSERT_EQ(ran.size(), 200u);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(ran[i], i);
    }
}

TEST(UIThread, WorkersPostedFunctionsRunOnTheUIThreadInEachWorkersOrder)
{
    constexpr int kWorkers = 3;
    constexpr int kJobs = 500;
    QThread* const uiThread = QThread::currentThread();
    // Touched on the UI thread only.
    std::vector<std::vector<int>> seen(kWorkers);
    int wrongThread = 0;
    std::atomic<int> workersDone{0};

    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            for (int i = 0; i < kJobs; ++i) {
                runInUIThread([&, w, i] {
                    wrongThread += QThread::currentThread() != uiThread;
                    seen[w].push_back(i);
                });
            }
            workersDone.fetch_add(1);
        });
    }
    bool const arrived = spinUntil([&] {
        int total = 0;
        for (auto const& s : seen) {
            total += static_cast<int>(s.size());
        }
        return workersDone.load() == kWorkers && total == kWorkers * kJobs;
    });
    for (auto& worker : workers) {
        worker.join();
    }
    ASSERT_TRUE(arrived);
    EXPECT_EQ(wrongThread, 0);
    for (int w = 0; w < kWorkers; ++w) {
        for (int i = 0; i < kJobs; ++i) {
            ASSERT_EQ(seen[w][i], i) << "worker " << w;
        }
    }
}

TEST(UIThread, EmptyFunctionsAreIgnored)
{
    runInUIThread({});
    runInUIThreadSync({});
    std::thread([] { runInUIThreadSync({}); }).join(); // would wait for ever if it were posted and not answered
    drainEvents();
}

TEST(UIThread, ThrowingPostedFunctionDoesNotStopTheUIThread)
{
    bool after = false;
    runInUIThread([] { throw std::runtime_error("broken job"); });
    runInUIThread([] { throw 42; });
    runInUIThread([&] { after = true; });
    drainEvents();
    EXPECT_TRUE(after);
}

TEST(UIThread, SyncOnTheUIThreadRunsAtOnceAndPassesExceptionsStraight)
{
    int calls = 0;
    runInUIThreadSync([&] { ++calls; });
    EXPECT_EQ(calls, 1);

    try {
        runInUIThreadSync([] { throw std::invalid_argument("bad on UI"); });
        FAIL() << "no exception";
    } catch (std::invalid_argument const& e) {
        EXPECT_STREQ(e.what(), "bad on UI");
    }
}

TEST(UIThread, SyncFromAWorkerWaitsForTheUIThread)
{
    QThread* const uiThread = QThread::currentThread();
    QThread* ranOn = nullptr;
    int value = 0;
    int seenByWorker = -1;
    std::atomic<bool> workerDone{false};

    std::thread worker([&] {
        runInUIThreadSync([&] {
            ranOn = QThread::currentThread();
            value = 17;
        });
        seenByWorker = value; // written on the UI thread, visible once the call returned
        workerDone = true;
    });
    bool const finished = spinUntil([&] { return workerDone.load(); });
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(ranOn, uiThread);
    EXPECT_EQ(seenByWorker, 17);
}

TEST(UIThread, SyncFromAWorkerRethrowsInTheWorker)
{
#if defined(VZ_TSAN)
    // The exception object is freed by whichever thread drops its last reference, and that count lives in
    // libstdc++, which is not built with ThreadSanitizer: it would report the worker's read of the exception
    // against the UI thread's free. The normal build runs this test.
    GTEST_SKIP() << "std::exception_ptr's reference count is invisible to ThreadSanitizer";
#endif
    std::string caught;
    bool caughtOther = false;
    std::atomic<bool> workerDone{false};

    std::thread worker([&] {
        try {
            runInUIThreadSync([] { throw std::runtime_error("failed on UI"); });
        } catch (std::runtime_error const& e) {
            caught = e.what();
        }
        try {
            runInUIThreadSync([] { throw 5; });
        } catch (int v) {
            caughtOther = v == 5;
        }
        workerDone = true;
    });
    bool const finished = spinUntil([&] { return workerDone.load(); });
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(caught, "failed on UI");
    EXPECT_TRUE(caughtOther);
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
