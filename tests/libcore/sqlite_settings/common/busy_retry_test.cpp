#include "libcore/sqlite_settings/common/busy_retry.h"

#include "tests/support/sqlite_lock_holder.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using core::sqlite_common::BusyPolicy;
using core::sqlite_common::isBusy;
using core::sqlite_common::retryWhileBusy;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using test_support::millisecondsSince;
using test_support::SqliteLockHolder;

TEST(BusyRetry, OnlyBusyAnswersCountAsBusy)
{
    struct Case
    {
        int code;
        bool busy;
    } const cases[] = {
        {SQLITE_BUSY, true},        {SQLITE_BUSY_RECOVERY, true}, {SQLITE_BUSY_SNAPSHOT, true},
        {SQLITE_OK, false},         {SQLITE_ROW, false},          {SQLITE_DONE, false},
        {SQLITE_ERROR, false},      {SQLITE_LOCKED, false},       {SQLITE_LOCKED_SHAREDCACHE, false},
        {SQLITE_IOERR_LOCK, false}, {SQLITE_CORRUPT, false},      {SQLITE_MISUSE, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(isBusy(c.code), c.busy);
    }
}

// How many calls are made and which answer comes back, with a pause long enough that a pause too many shows.
TEST(BusyRetry, RepeatsABusyCallUntilItIsFreeTheRetriesAreUsedUpOrTheConnectionStopsWaiting)
{
    constexpr milliseconds pause{200};
    constexpr int never = -1;
    struct Case
    {
        char const* name;
        std::vector<int> answers; // the answer of each call; the last one repeats
        int retries;
        int stopAfterCalls; // stopWaiting() is true once this many calls were made
        int calls;
        int code;
    } const cases[] = {
        {"an answer that is not busy ends at once", {SQLITE_OK}, 3, never, 1, SQLITE_OK},
        {"a failure other than busy is not retried", {SQLITE_LOCKED}, 3, never, 1, SQLITE_LOCKED},
        {"busy, then free", {SQLITE_BUSY, SQLITE_BUSY, SQLITE_ROW}, 3, never, 3, SQLITE_ROW},
        {"free on the last retry", {SQLITE_BUSY, SQLITE_BUSY, SQLITE_BUSY, SQLITE_DONE}, 3, never, 4, SQLITE_DONE},
        {"an extended busy answer is retried too", {SQLITE_BUSY_SNAPSHOT, SQLITE_OK}, 3, never, 2, SQLITE_OK},
        {"busy through every retry", {SQLITE_BUSY}, 3, never, 4, SQLITE_BUSY},
        {"no retries", {SQLITE_BUSY}, 0, never, 1, SQLITE_BUSY},
        {"a connection that gave up before waits no more", {SQLITE_BUSY}, 3, 0, 1, SQLITE_BUSY},
        {"giving up while waiting stops the retries", {SQLITE_BUSY}, 5, 2, 2, SQLITE_BUSY},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        auto const start = Clock::now();
        int const code = retryWhileBusy(
            BusyPolicy{c.retries, pause},
            [&] {
                int const answer = c.answers[std::min<std::size_t>(calls, c.answers.size() - 1)];
                ++calls;
                return answer;
            },
            [&] { return c.stopAfterCalls != never && calls >= c.stopAfterCalls; });
        milliseconds const waited = millisecondsSince(start);

        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(code, c.code);
        // One pause before every repeated call, and none before the first.
        EXPECT_GE(waited, pause * (c.calls - 1));
        if (c.calls == 1) {
            EXPECT_LT(waited, pause);
        }
    }
}

// The answers of a real file held by another handle: a lock released during the wait lets the call through, one
// held throughout makes it fail busy once the retries are used up, without having written anything.
TEST(BusyRetry, WaitsForALockThatAnotherHandleHolds)
{
    test_support::TempFolder temp;
    std::string const path = (temp.path() / "busy.db").string();
    SqliteLockHolder holder(path, false);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    auto const insert = [db] { return sqlite3_exec(db, "INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr); };
    auto const neverStop = [] { return false; };

    holder.lock();
    // Taken before the releaser starts its 150 ms: taken after, a busy machine could hold this thread past the
    // start of the sleep, and the call would seem to have waited less.
    auto start = Clock::now();
    std::thread releaser([&] {
        std::this_thread::sleep_for(milliseconds(150));
        holder.unlock();
    });
    int const released = retryWhileBusy(BusyPolicy{80, milliseconds(10)}, insert, neverStop);
    milliseconds const waitedForRelease = millisecondsSince(start);
    releaser.join();
    EXPECT_EQ(released, SQLITE_OK);
    EXPECT_GE(waitedForRelease, milliseconds(150));

    holder.lock();
    start = Clock::now();
    int const held = retryWhileBusy(BusyPolicy{10, milliseconds(10)}, insert, neverStop);
    EXPECT_EQ(held, SQLITE_BUSY);
    EXPECT_GE(millisecondsSince(start), milliseconds(100));
    holder.unlock();

    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM t;", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 1);
    sqlite3_finalize(count);
    sqlite3_close(db);
}
