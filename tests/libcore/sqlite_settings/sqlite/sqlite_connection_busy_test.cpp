#include "libcore/sqlite_settings/sqlite/sqlite_connection.h"

#include "tests/libcore/sqlite_settings/sqlite/state_db_test_helpers.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/sqlite_lock_holder.h"
#include "tests/support/temp_folder.h"

#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using core::sqlite::SQLiteConnection;
using core::sqlite::StepResult;
using state_db_test::takeSQLiteErrors;
using state_db_test::trimmed;
using test_support::recordsLoggedBy;
using test_support::sqlite3Cli;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using test_support::millisecondsSince;

namespace {

#ifdef VZ_TSAN
constexpr int slowdown = 3;
#else
constexpr int slowdown = 1;
#endif

class Busy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        takeSQLiteErrors();
        // A rollback-journal file: an exclusive lock on it keeps every other connection out, readers included.
        sqlite3Cli(file(), "PRAGMA journal_mode=DELETE; CREATE TABLE t(x);");
        ASSERT_TRUE(holder_.open(path()));
    }

    QString path() const { return QString::fromStdString(file().string()); }
    std::filesystem::path file() const { return temp_.path() / "busy.db"; }

    void lock() { ASSERT_TRUE(holder_.executeSQL("BEGIN EXCLUSIVE;")); }
    void unlock() { ASSERT_TRUE(holder_.endTransaction()); }

    test_support::TempFolder temp_;
    SQLiteConnection holder_;
};

std::string busyLine(char const* function, int argCount)
{
    return "Error code: 5 Name of API func: " + std::string(function) + " with arg count: " + std::to_string(argCount) +
           ";";
}

} // namespace

// The whole wait is about four seconds, so the policy is seen once: one long wait, then quick failures, one error
// record per opening.
TEST_F(Busy, ACallWaitsAboutFourSecondsOnceThenLaterCallsFailAtOnce)
{
    SQLiteConnection connection;
    ASSERT_TRUE(connection.open(path()));
    auto const prepared = connection.prepareSQL("INSERT INTO t VALUES (1);");
    lock();

    milliseconds firstWait{}, laterCalls{};
    auto const records = recordsLoggedBy([&] {
        auto start = Clock::now();
        EXPECT_FALSE(connection.executeSQL("INSERT INTO t VALUES (0);"));
        firstWait = millisecondsSince(start);

        start = Clock::now();
        EXPECT_EQ(prepared->step(), StepResult::Error);
        EXPECT_EQ(connection.prepareSQL(QStringLiteral("SELECT x FROM t;"))->step(), StepResult::Error);
        EXPECT_EQ(connection.prepareSQL("SELECT x FROM t;")->step(), StepResult::Error);
        // Opening an open connection changes nothing: the failures stay quick.
        EXPECT_TRUE(connection.open(path()));
        EXPECT_FALSE(connection.executeSQL(QStringLiteral("INSERT INTO t VALUES (2);")));
        laterCalls = millisecondsSince(start);
    });
    EXPECT_GE(firstWait, milliseconds(3800));
    EXPECT_LT(firstWait, milliseconds(6000 * slowdown));
    EXPECT_LT(laterCalls, milliseconds(1000 * slowdown));

    // One line per failed call. Whether a query fails in its preparation or in its first step depends on
    // whether the connection has read the schema already; either is named.
    EXPECT_EQ(test_support::countText(records, busyLine("sqlite3_exec", 5)), 2u);
    EXPECT_EQ(test_support::countText(records, busyLine("sqlite3_step", 1)) +
                  test_support::countText(records, busyLine("sqlite3_prepare", 5)) +
                  test_support::countText(records, busyLine("sqlite3_prepare16", 5)),
              3u);
    auto const handler = state_db_test::ofFunction(records, "handleCallError");
    EXPECT_EQ(handler.size(), 5u);
    EXPECT_EQ(handler.size(), records.size());
    for (auto const& record : handler) {
        EXPECT_EQ(record.module, "settings");
        EXPECT_EQ(record.level, "ERROR");
    }
    EXPECT_EQ(takeSQLiteErrors(), 1);

    // A new opening waits again and queues a record of its own.
    unlock();
    connection.close();
    ASSERT_TRUE(connection.open(path()));
    EXPECT_TRUE(connection.executeSQL("INSERT INTO t VALUES (3);"));
    lock();
    auto const start = Clock::now();
    EXPECT_FALSE(connection.executeSQL("INSERT INTO t VALUES (4);"));
    EXPECT_GE(millisecondsSince(start), milliseconds(3800));
    EXPECT_EQ(takeSQLiteErrors(), 1);
    unlock();
    EXPECT_EQ(trimmed(sqlite3Cli(file(), "SELECT group_concat(x) FROM t;")), "3");
}

TEST_F(Busy, ALockReleasedDuringTheWaitLetsTheCallThrough)
{
    SQLiteConnection connection;
    ASSERT_TRUE(connection.open(path()));
    lock();
    std::thread releaser([this] {
        std::this_thread::sleep_for(milliseconds(300));
        unlock();
    });
    auto const start = Clock::now();
    bool const inserted = connection.executeSQL("INSERT INTO t VALUES (1);");
    milliseconds const waited = millisecondsSince(start);
    releaser.join();
    // A call that stays busy gives up after about 4 s and fails, so its success says the release was seen. How soon
    // is not asked: the releasing commit itself may be slow on a machine busy writing to its disk.
    EXPECT_TRUE(inserted) << "waited " << waited.count() << " ms";
    EXPECT_GE(waited, milliseconds(250));
    EXPECT_EQ(takeSQLiteErrors(), 0);
    EXPECT_EQ(trimmed(sqlite3Cli(file(), "SELECT count(*) FROM t;")), "1");
}

TEST_F(Busy, ThreadsShareOneConnection)
{
    SQLiteConnection connection;
    ASSERT_TRUE(connection.open(path()));
    ASSERT_TRUE(connection.setJournalingMode(SQLiteConnection::Wal));
    ASSERT_TRUE(connection.executeSQL("CREATE TABLE rows(thread INT, i INT, text TEXT, PRIMARY KEY (thread, i));"));

    constexpr int threads = 4;
    constexpr int rowsPerThread = 100;
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            auto const insert = connection.prepareSQL(QStringLiteral("INSERT INTO rows VALUES (?1, ?2, ?3);"));
            for (int i = 0; i < rowsPerThread; ++i) {
                insert->reset();
                bool const bound = insert->bindInt(1, t) && insert->bindInt(2, i) &&
                                   insert->bindText(3, QStringLiteral("thread %1 row %2").arg(t).arg(i));
                if (!bound || insert->step() != StepResult::Done)
                    ++failures;
                auto const count = connection.prepareSQL("SELECT count(*) FROM rows WHERE thread = ?1;");
                count->bindInt(1, t);
                if (count->step() != StepResult::Row || count->columnInt(0) != i + 1)
                    ++failures;
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_FALSE(connection.hasPreparedStatements());
    EXPECT_EQ(trimmed(sqlite3Cli(file(), "SELECT count(*), count(DISTINCT text) FROM rows;")), "400|400");
    EXPECT_EQ(takeSQLiteErrors(), 0);
}
