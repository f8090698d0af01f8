/*
 * Runs the integrity check on files built for the purpose and compares its code and messages with
 * what each kind of damage should give. The fixture puts four files, one sound and three damaged,
 * into a temporary folder. A test opens one through HandleCalls, hands that to runIntegrityCheck
 * and then reads both the answer and the counters kept there, so a needless call or a statement
 * left open shows as well. The last test needs no file and asks isVerdictOnFile about bare codes.
 */
#include "libcore/sqlite_settings/common/integrity_check.h"

#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

using core::sqlite_common::IntegrityAnswer;
using core::sqlite_common::IStatementCalls;
using core::sqlite_common::isVerdictOnFile;
using core::sqlite_common::runIntegrityCheck;
using test_support::fileBytes;
using test_support::sqlite3Cli;
using test_support::writeFile;

namespace fs = std::filesystem;

namespace {

// The calls on a plain handle, counted, so that the check is seen to make every call through them. No handle
// answers as SQLite answers on a closed one.
class HandleCalls : public IStatementCalls
{
public:
    explicit HandleCalls(fs::path const& file)
    {
        if (sqlite3_open(file.string().c_str(), &db_) != SQLITE_OK)
            throw std::runtime_error("cannot open " + file.string());
    }
    HandleCalls() = default;
    // Closing a null handle does nothing, so an object without a file needs no case of its own.
    // sqlite3_close refuses a handle that still has statements, so the check has to finalise its
    // own first.
    ~HandleCalls() override { sqlite3_close(db_); }
    HandleCalls(HandleCalls const&) = delete;
    HandleCalls& operator=(HandleCalls const&) = delete;

    int prepare(char const* sql, sqlite3_stmt** statement) override
    {
        ++prepares;
        lastSql = sql;
        *statement = nullptr;
        return db_ ? sqlite3_prepare_v2(db_, sql, -1, statement, nullptr) : SQLITE_MISUSE;
    }
    int step(sqlite3_stmt* statement) override
    {
        ++steps;
        return sqlite3_step(statement);
    }

    // Statements of this handle not finalised yet.
    bool hasStatements() const { return db_ && sqlite3_next_stmt(db_, nullptr) != nullptr; }

    int prepares = 0;
    int steps = 0;
    std::string lastSql;

private:
    sqlite3* db_ = nullptr;
};

// The messages SQLite gives for index.db, in rowid order from 1: a limit of 3 must yield rows 1, 2
// and 3.
QStringList missingRows(int count)
{
    QStringList rows;
    for (int row = 1; row <= count; ++row)
        rows << QStringLiteral("row %1 missing from index ti").arg(row);
    return rows;
}

class IntegrityCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sqlite3Cli(file("sound.db"), "CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT); CREATE INDEX tb ON t(b);"
                                     "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000) "
                                     "INSERT INTO t SELECT x, hex(randomblob(40)) FROM c;");
        std::string zeroed = fileBytes(file("sound.db"));
        // With pages of 4096 bytes, the zeros cover pages 6 and 7, from byte 5 * 4096 = 20480 up
        // to 7 * 4096 = 28672. On a shorter file the replacement would lengthen it or throw, so
        // the size is checked first.
        ASSERT_GT(zeroed.size(), 7 * 4096u);
        zeroed.replace(5 * 4096, 2 * 4096, std::string(2 * 4096, '\0'));
        writeFile(file("zeroed.db"), zeroed);
        // Long enough to hold a database header, but its first bytes are not SQLite's, which gives
        // SQLITE_NOTADB.
        writeFile(file("text.db"), std::string(2000, 'x'));
        // An index that no longer matches its table: every page reads, and each of the five rows is a problem.
        sqlite3Cli(file("index.db"), "CREATE TABLE t(a, b); CREATE INDEX ti ON t(a);"
                                     "INSERT INTO t VALUES (1, 'x'), (2, 'y'), (3, 'z'), (4, 'w'), (5, 'v');"
                                     "PRAGMA writable_schema = on;"
                                     "UPDATE sqlite_master SET sql = 'CREATE INDEX ti ON t(b)' WHERE name = 'ti';");
    }

    fs::path file(std::string const& name) const { return temp_.path() / name; }

    test_support::TempFolder temp_;
};

} // namespace

TEST_F(IntegrityCheck, CollectsEveryRowUpToTheLimitAsked)
{
    struct Case
    {
        char const* name;
        int maxMessages;
        char const* sql;
        QStringList messages;
    } const cases[] = {
        {"sound.db", 100, "PRAGMA integrity_check(100);", {"ok"}},
        {"sound.db", 0, "PRAGMA integrity_check;", {"ok"}},
        {"index.db", 100, "PRAGMA integrity_check(100);", missingRows(5)},
        {"index.db", 3, "PRAGMA integrity_check(3);", missingRows(3)},
        {"index.db", 1, "PRAGMA integrity_check(1);", missingRows(1)},
        // Not above 0: SQLite's own limit, which five problems do not reach.
        {"index.db", 0, "PRAGMA integrity_check;", missingRows(5)},
        {"index.db", -4, "PRAGMA integrity_check;", missingRows(5)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at most " + std::to_string(c.maxMessages));
        HandleCalls calls(file(c.name));
        IntegrityAnswer const answer = runIntegrityCheck(calls, c.maxMessages);
        // SQLITE_DONE says that the check ran to its end, not that the file is sound: index.db
        // ends this way too, with its problems in the messages.
        EXPECT_EQ(answer.code, SQLITE_DONE);
        EXPECT_TRUE(answer.completed());
        EXPECT_EQ(answer.messages, c.messages);
        EXPECT_EQ(calls.lastSql, c.sql);
        EXPECT_EQ(calls.prepares, 1);
        // One step for each row and a last one that answers SQLITE_DONE: three messages take four
        // steps.
        EXPECT_EQ(calls.steps, c.messages.size() + 1);
        EXPECT_FALSE(calls.hasStatements());
    }
}

// A check that breaks off answers with the code it broke off with; only corrupt and not-a-database codes are a
// verdict on the file.
TEST_F(IntegrityCheck, AFailedCheckKeepsItsCode)
{
    struct Case
    {
        char const* name;
        int code;
        bool verdict;
    } const cases[] = {
        {"zeroed.db", SQLITE_CORRUPT, true},
        {"text.db", SQLITE_NOTADB, true},
        {nullptr, SQLITE_MISUSE, false}, // no handle: the preparation fails
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "no handle");
        auto const calls = c.name ? std::make_unique<HandleCalls>(file(c.name)) : std::make_unique<HandleCalls>();
        IntegrityAnswer const answer = runIntegrityCheck(*calls, 100);
        EXPECT_EQ(answer.code, c.code);
        EXPECT_FALSE(answer.completed());
        EXPECT_EQ(isVerdictOnFile(answer.code), c.verdict);
        EXPECT_FALSE(calls->hasStatements());
        // Without a statement there is nothing to step and no row to collect. For the two damaged
        // files the number of rows read before the break is left open.
        if (!c.name) {
            EXPECT_TRUE(answer.messages.isEmpty());
            EXPECT_EQ(calls->steps, 0);
        }
    }
}

// SQLITE_CORRUPT_INDEX is an extended code, 11 + 3 * 256 = 779, whose low byte is SQLITE_CORRUPT,
// so a plain comparison with 11 would miss it. SQLITE_DONE is no verdict, since the finding of a
// finished check lies in its messages.
TEST(IntegrityVerdict, OnlyCorruptAndNotADatabaseSpeakAboutTheFile)
{
    struct Case
    {
        int code;
        bool verdict;
    } const cases[] = {
        {SQLITE_CORRUPT, true}, {SQLITE_CORRUPT_INDEX, true}, {SQLITE_NOTADB, true}, {SQLITE_BUSY, false},
        {SQLITE_IOERR, false},  {SQLITE_NOMEM, false},        {SQLITE_DONE, false},  {SQLITE_MISUSE, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(isVerdictOnFile(c.code), c.verdict);
    }
}
