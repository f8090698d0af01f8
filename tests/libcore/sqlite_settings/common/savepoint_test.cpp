/*
 * Checks that a Savepoint begins on construction, ends by release or rollback, and is undone by
 * its destructor when neither has ended it. Each object gets a function from recording() that runs
 * its SQL on the fixture's handle and notes it in ran_, so the tests can compare the exact order
 * of statements. The effect is read from two sides: inTransaction() asks the handle itself,
 * committed() reads the file from another process. The inner blocks matter, because their end is
 * what runs the destructor.
 */
#include "libcore/sqlite_settings/common/savepoint.h"

#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

using core::sqlite_common::Savepoint;
using test_support::sqlite3Cli;

namespace {

// A handle on a file with one table; every statement a savepoint runs is recorded with its outcome.
class SavepointTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sqlite3Cli(file(), "CREATE TABLE t(x);"
                           "CREATE TABLE parent(id INTEGER PRIMARY KEY);"
                           "CREATE TABLE child(p INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED);");
        ASSERT_EQ(sqlite3_open(file().string().c_str(), &db_), SQLITE_OK);
        // SQLite keeps this setting per handle, so the tool's run above could not have set it.
        // Without it the orphan row in AFailedReleaseIsUndone would be accepted and the release
        // would succeed.
        exec("PRAGMA foreign_keys = on;");
    }
    void TearDown() override { sqlite3_close(db_); }

    std::filesystem::path file() const { return temp_.path() / "savepoint.db"; }

    // Runs the tests' own SQL without noting it, so that ran_ holds nothing but what a Savepoint
    // ran.
    void exec(char const* sql)
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db_));
    }

    // The function holds a pointer to the fixture, which outlives the savepoints because they are
    // locals of the test body. A failure is returned as false, not thrown, since a Savepoint also
    // runs SQL from its destructor.
    Savepoint::Execute recording()
    {
        return [this](char const* sql) {
            bool const ok = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
            ran_.push_back(std::string(sql) + (ok ? "" : " (failed)"));
            return ok;
        };
    }

    // What another handle sees: only what was committed.
    std::string committed() { return sqlite3Cli(file(), "SELECT ifnull(group_concat(x), '-') FROM t;"); }
    // Autocommit is off inside a transaction, whether BEGIN or an outermost SAVEPOINT started it.
    bool inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

    test_support::TempFolder temp_;
    sqlite3* db_ = nullptr;
    std::vector<std::string> ran_;
};

using Statements = std::vector<std::string>;

} // namespace

TEST_F(SavepointTest, AReleasedSavepointKeepsItsWritesAndAnotherOneUndoesThem)
{
    {
        Savepoint savepoint("osp", recording());
        ASSERT_TRUE(savepoint.isOpen());
        EXPECT_TRUE(inTransaction());
        exec("INSERT INTO t VALUES (1);");
        EXPECT_TRUE(savepoint.release());
        EXPECT_FALSE(savepoint.isOpen());
        // The second release answers false and runs nothing, as the single RELEASE in ran_ shows.
        EXPECT_FALSE(savepoint.release());
    }
    EXPECT_EQ(ran_, (Statements{"SAVEPOINT osp", "RELEASE osp"}));
    EXPECT_FALSE(inTransaction());
    EXPECT_EQ(committed(), "1\n");

    ran_.clear();
    {
        Savepoint savepoint("osp", recording());
        exec("INSERT INTO t VALUES (2);");
    }
    // ROLLBACK TO takes back the writes but leaves the savepoint on SQLite's stack. The RELEASE
    // after it removes the savepoint and so ends the transaction.
    EXPECT_EQ(ran_, (Statements{"SAVEPOINT osp", "ROLLBACK TO osp", "RELEASE osp"}));
    EXPECT_FALSE(inTransaction()) << "no savepoint may stay open";
    EXPECT_EQ(committed(), "1\n");

    ran_.clear();
    {
        Savepoint savepoint("import", recording());
        exec("INSERT INTO t VALUES (3);");
        savepoint.rollback();
        EXPECT_FALSE(savepoint.isOpen());
        EXPECT_FALSE(savepoint.release());
    }
    EXPECT_EQ(ran_, (Statements{"SAVEPOINT import", "ROLLBACK TO import", "RELEASE import"}));
    EXPECT_EQ(committed(), "1\n");
}

// Inside a transaction the savepoint undoes only its own part, and its release commits nothing.
TEST_F(SavepointTest, NestsInAnOpenTransaction)
{
    exec("BEGIN;");
    exec("INSERT INTO t VALUES (1);");
    {
        Savepoint undone("inner", recording());
        exec("INSERT INTO t VALUES (2);");
    }
    {
        Savepoint kept("inner", recording());
        exec("INSERT INTO t VALUES (3);");
        EXPECT_TRUE(kept.release());
    }
    EXPECT_TRUE(inTransaction());
    EXPECT_EQ(committed(), "-\n");
    exec("COMMIT;");
    EXPECT_EQ(committed(), "1,3\n");
}

// A release that fails (here the commit of the outermost savepoint, refused by a deferred foreign key) leaves the
// savepoint open; the object undoes it when it goes.
TEST_F(SavepointTest, AFailedReleaseIsUndone)
{
    {
        Savepoint savepoint("osp", recording());
        exec("INSERT INTO t VALUES (1);");
        // No parent has the id 42. The deferred key lets the insert pass and is checked at the
        // commit, so it is the RELEASE that fails; once ROLLBACK TO has removed the row, the
        // second RELEASE succeeds.
        exec("INSERT INTO child VALUES (42);");
        EXPECT_FALSE(savepoint.release());
        EXPECT_TRUE(savepoint.isOpen());
    }
    EXPECT_EQ(ran_, (Statements{"SAVEPOINT osp", "RELEASE osp (failed)", "ROLLBACK TO osp", "RELEASE osp"}));
    EXPECT_FALSE(inTransaction());
    EXPECT_EQ(committed(), "-\n");
    EXPECT_EQ(sqlite3Cli(file(), "SELECT count(*) FROM child;"), "0\n");
}

// A savepoint that did not begin has nothing to release or undo.
TEST_F(SavepointTest, ASavepointThatDidNotBeginRunsNothingMore)
{
    {
        // The name goes into the SQL unquoted, so its second word is a syntax error and no
        // savepoint begins.
        Savepoint savepoint("no good", recording());
        EXPECT_FALSE(savepoint.isOpen());
        EXPECT_FALSE(savepoint.release());
        savepoint.rollback();
    }
    EXPECT_EQ(ran_, (Statements{"SAVEPOINT no good (failed)"}));
    EXPECT_FALSE(inTransaction());
}
