#include "libcore/sqlite_settings/busy_policy.h"
#include "libcore/sqlite_settings/connection.h"
#include "libcore/sqlite_settings/query_state.h"

#include "tests/support/sqlite_lock_holder.h"
#include "tests/support/temp_folder.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <thread>

using core::rsqlite::Connection;
using core::rsqlite::Error;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using test_support::millisecondsSince;
using test_support::SqliteLockHolder;

namespace {

// The pace of the retries, lowered so that a whole wait (80 pauses) takes 0.8 s instead of 4 s.
constexpr milliseconds retryPause{10};
constexpr milliseconds wholeWait = retryPause * core::rsqlite::busyRetries;

class BusyPolicy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved_ = core::rsqlite::busyRetryPause();
        core::rsqlite::setBusyRetryPause(retryPause);
    }
    void TearDown() override { core::rsqlite::setBusyRetryPause(saved_); }

    std::string dbPath() const { return (temp_.path() / "busy.db").string(); }

    test_support::TempFolder temp_;
    milliseconds saved_{};
};

} // namespace

TEST(BusyPolicyPace, WaitsAbout4SecondsByDefault)
{
    EXPECT_EQ(core::rsqlite::busyRetryPause(), milliseconds(50));
    EXPECT_EQ(core::rsqlite::busyRetries, 80);
}

// The first busy call waits through every retry; the later ones of the same opening give up at once; a new
// opening waits again.
TEST_F(BusyPolicy, OneCallWaitsInVainThenTheRestOfTheOpeningFailsAtOnce)
{
    SqliteLockHolder holder(dbPath());
    holder.lock();
    Connection connection;
    ASSERT_TRUE(connection.open(QString::fromStdString(dbPath())));

    auto start = Clock::now();
    EXPECT_EQ(connection.executeSQL("INSERT INTO t VALUES(2);").code(), SQLITE_BUSY);
    milliseconds const waited = millisecondsSince(start);
    EXPECT_GE(waited, wholeWait);
    // At the lowered pace: the default one would take 4 s (a loaded machine oversleeps each pause a little).
    EXPECT_LT(waited, core::rsqlite::busyRetries * milliseconds(50));
    EXPECT_EQ(connection.lastErrorMessage(), "database is locked");

    // A pause long against the calls' own work, so that even one sleep shows on a slow, loaded machine (under
    // ThreadSanitizer these calls alone took over 20 ms once).
    constexpr milliseconds longPause{500};
    core::rsqlite::setBusyRetryPause(longPause);
    start = Clock::now();
    auto const query = connection.prepareSQL(QStringLiteral("SELECT x FROM t"));
    EXPECT_EQ(query->error().code(), SQLITE_BUSY);
    Error checkError = Error::NoError;
    // Undetermined, not damaged: a locked file says nothing about its pages.
    EXPECT_EQ(connection.integrityCheck(nullptr, &checkError, 100), 2);
    EXPECT_EQ(checkError.code(), SQLITE_BUSY);
    EXPECT_LT(millisecondsSince(start), longPause) << "no call after the first may sleep";
    core::rsqlite::setBusyRetryPause(retryPause);

    connection.close();
    ASSERT_TRUE(connection.open(QString::fromStdString(dbPath())));
    start = Clock::now();
    EXPECT_EQ(connection.beginTransaction().code(), 0);
    EXPECT_EQ(connection.executeSQL("INSERT INTO t VALUES(3);").code(), SQLITE_BUSY);
    EXPECT_GE(millisecondsSince(start), wholeWait);
    EXPECT_TRUE(connection.rollbackTransaction());
}

// A lock released while a call waits lets the call through on its next try.
TEST_F(BusyPolicy, ACallGoesThroughOnceTheLockIsReleased)
{
    SqliteLockHolder holder(dbPath());
    holder.lock();
    Connection connection;
    ASSERT_TRUE(connection.open(QString::fromStdString(dbPath())));
    // The default pace, whose whole wait of 4 s a loaded machine cannot use up before the releaser's turn comes;
    // the call still ends once the lock goes.
    constexpr milliseconds defaultPause{50};
    core::rsqlite::setBusyRetryPause(defaultPause);

    // Taken before the releaser starts its 150 ms: taken after, a busy machine could hold this thread past the
    // release, and the call would seem to have waited less.
    auto const start = Clock::now();
    std::thread releaser([&] {
        std::this_thread::sleep_for(milliseconds(150));
        holder.unlock();
    });
    Error const inserted = connection.executeSQL("INSERT INTO t VALUES(2);");
    milliseconds const waited = millisecondsSince(start);
    releaser.join();

    EXPECT_EQ(inserted.code(), 0);
    EXPECT_GE(waited, milliseconds(150));
    EXPECT_LT(waited, defaultPause * core::rsqlite::busyRetries);

    // Reads and steps are retried the same way.
    holder.lock();
    std::thread second([&] {
        std::this_thread::sleep_for(milliseconds(100));
        holder.unlock();
    });
    auto const query = connection.prepareSQL(QStringLiteral("SELECT count(*) FROM t"));
    ASSERT_EQ(query->error().code(), 0);
    EXPECT_EQ(query->step().code(), SQLITE_ROW);
    EXPECT_EQ(query->columnInt(0), 2);
    second.join();
}
