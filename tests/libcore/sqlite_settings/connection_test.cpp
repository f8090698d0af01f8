#include "libcore/sqlite_settings/connection.h"
#include "libcore/sqlite_settings/query_state.h"

#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>

using core::rsqlite::Connection;
using core::rsqlite::EnablingPragmas;
using core::rsqlite::Error;
using core::rsqlite::JournalMode;
using core::rsqlite::NumericalPragmas;
using core::rsqlite::Synchronous;
using test_support::fileBytes;
using test_support::sqlite3Cli;
using test_support::writeFile;

namespace fs = std::filesystem;

namespace {

// Gives the same place in two forms: path() as the QString that Connection takes, file() for the
// file system and the sqlite3 tool.
class ConnectionTest : public ::testing::Test
{
protected:
    QString path(std::string const& name) const { return QString::fromStdString((temp_.path() / name).string()); }
    fs::path file(std::string const& name) const { return temp_.path() / name; }

    test_support::TempFolder temp_;
};

} // namespace

// Success is not just 0: a step answers 100 (SQLITE_ROW) or 101 (SQLITE_DONE) when it went well.
// The wrapper's own codes are negative, so they cannot collide with SQLite's, which are 0 or
// above.
TEST(RsqliteError, TellsSuccessFromFailure)
{
    struct Case
    {
        int code;
        bool success;
    } const cases[] = {{0, true},   {100, true}, {101, true}, {1, false},   {5, false},
                       {11, false}, {21, false}, {-1, false}, {-100, false}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.code);
        Error const error(c.code);
        EXPECT_EQ(static_cast<bool>(error), c.success);
        EXPECT_EQ(Error::isError(static_cast<Error::Type>(c.code)), !c.success);
        EXPECT_EQ(error.code(), c.code);
        // The named tests agree with the conversion; a row and the end of a statement are told apart.
        EXPECT_EQ(error.succeeded(), c.success);
        EXPECT_EQ(error.failed(), !c.success);
        EXPECT_EQ(error.hasRow(), c.code == 100);
        EXPECT_EQ(error.isDone(), c.code == 101);
    }
    EXPECT_EQ(Error(Error::UnexpectedAnswer).code(), -1);
    EXPECT_EQ(Error(Error::InvalidQuery).code(), -100);
    EXPECT_TRUE(Error(Error::NoError));
}

TEST_F(ConnectionTest, OpenCreatesTheFileAndASecondOpenKeepsTheFirstHandle)
{
    Connection connection;
    EXPECT_FALSE(connection.isOpen());
    ASSERT_EQ(connection.open(path("first.db")).code(), 0);
    EXPECT_TRUE(connection.isOpen());
    // The second open reports success but changes nothing: the handle stays on first.db, and
    // second.db is not even created. To move to another file, the connection has to be closed
    // first.
    EXPECT_EQ(connection.open(path("second.db")).code(), 0);
    ASSERT_EQ(connection.executeSQL("CREATE TABLE t(x); INSERT INTO t VALUES(7);").code(), 0);
    connection.close();
    EXPECT_FALSE(connection.isOpen());

    EXPECT_EQ(sqlite3Cli(file("first.db"), "SELECT x FROM t;"), "7\n");
    EXPECT_FALSE(fs::exists(file("second.db")));
}

TEST_F(ConnectionTest, OpenFailsClearlyWhereNoFileCanBe)
{
    Connection connection;
    // SQLite creates a missing file but not a missing folder. After the failure no handle is kept,
    // so the message below is the connection's own and not SQLite's reason.
    EXPECT_EQ(connection.open(path("missing-folder/x.db")).code(), SQLITE_CANTOPEN);
    EXPECT_FALSE(connection.isOpen());
    EXPECT_EQ(connection.lastErrorMessage(), "Connection is not open!");
}

TEST_F(ConnectionTest, EveryCallOnAClosedConnectionFailsAsMisuse)
{
    Connection connection;
    EXPECT_EQ(connection.executeSQL("SELECT 1;").code(), SQLITE_MISUSE);
    EXPECT_EQ(connection.executeSQL(QStringLiteral("SELECT 1;")).code(), SQLITE_MISUSE);
    EXPECT_EQ(connection.beginTransaction().code(), SQLITE_MISUSE);
    EXPECT_EQ(connection.commitTransaction().code(), SQLITE_MISUSE);
    EXPECT_EQ(connection.rollbackTransaction().code(), SQLITE_MISUSE);
    EXPECT_EQ(connection.lastInsertRowID(), 0);
    EXPECT_EQ(connection.lastErrorMessage(), "Connection is not open!");

    // The length 10 counts the nine characters of the statement and its terminating zero, as
    // sizeof would. A closed connection still hands out a query object, so callers may use the
    // result without a null check: error() keeps the reason, while step() answers InvalidQuery.
    for (auto const& query :
         {connection.prepareSQL("SELECT 1;", 10), connection.prepareSQL(QStringLiteral("SELECT 1"))}) {
        ASSERT_NE(query, nullptr);
        EXPECT_EQ(query->error().code(), SQLITE_MISUSE);
        EXPECT_EQ(query->step().code(), Error::InvalidQuery);
    }

    // Preset to true, and the number below to 42, to show that a failed read leaves the caller's
    // value alone.
    bool enabled = true;
    EXPECT_EQ(connection.pragmaEnabled(EnablingPragmas::ForeignKeys, enabled).code(), SQLITE_MISUSE);
    EXPECT_TRUE(enabled);
    int number = 42;
    EXPECT_EQ(connection.numberInPragma(NumericalPragmas::UserVersion, number).code(), SQLITE_MISUSE);
    EXPECT_EQ(number, 42);
    EXPECT_EQ(connection.setJournalMode(JournalMode::Wal).code(), SQLITE_MISUSE);

    Error error = Error::NoError;
    // The answer 2 means undetermined: without a handle nothing was learnt about the file.
    EXPECT_EQ(connection.integrityCheck(nullptr, &error, 100), 2);
    EXPECT_EQ(error.code(), SQLITE_MISUSE);
}

TEST_F(ConnectionTest, AStatementThatFailsToPrepareYieldsAnInertQueryObject)
{
    Connection connection;
    ASSERT_TRUE(connection.open(path("t.db")));
    ASSERT_TRUE(connection.executeSQL("CREATE TABLE t(x);"));

    char const sql[] = "SELEC x FROM t;";
    // Two syntax errors, one for each overload, and one missing table. The list is prepared from
    // left to right, so the last message of the connection is the one about "nowhere", and the
    // calls on the inert objects must not replace it.
    for (auto const& query : {connection.prepareSQL(sql, sizeof sql), connection.prepareSQL(QString(sql)),
                              connection.prepareSQL(QStringLiteral("SELECT x FROM nowhere"))}) {
        ASSERT_NE(query, nullptr);
        EXPECT_EQ(query->error().code(), SQLITE_ERROR);
        EXPECT_EQ(query->bindInt(1, 1).code(), -100);
        EXPECT_EQ(query->bindInt64(1, 1).code(), -100);
        EXPECT_EQ(query->bindDouble(1, 1.5).code(), -100);
        EXPECT_EQ(query->bindText(1, QStringLiteral("a")).code(), -100);
        EXPECT_EQ(query->bindBlob(1, QByteArray("a")).code(), -100);
        EXPECT_EQ(query->bindNull(1).code(), -100);
        EXPECT_EQ(query->step().code(), -100);
        EXPECT_EQ(query->reset().code(), -100);
        EXPECT_EQ(query->columnInt(0), 0);
        EXPECT_EQ(query->columnInt64(0), 0);
        EXPECT_EQ(query->columnDouble(0), 0.0);
        EXPECT_TRUE(query->columnText(0).isEmpty());
        EXPECT_TRUE(query->columnBlob(0).isEmpty());
        EXPECT_TRUE(query->columnTextRaw(0).isEmpty());
        EXPECT_TRUE(query->columnBlobRaw(0).isEmpty());
        // An inert object answers 0 for the type, the same number that a NULL column gives, so the
        // type alone cannot tell the two apart; error() can.
        EXPECT_EQ(query->columnType(0), 0);
        EXPECT_EQ(query->lastInsertRowID(), 0);
    }
    EXPECT_THAT(connection.lastErrorMessage().toStdString(), ::testing::HasSubstr("no such table: nowhere"));

    // The message is written on failure only. A caller that reuses one string must not take its
    // old text for a new error.
    QString message = "untouched";
    EXPECT_EQ(connection.executeSQL("INSERT INTO missing VALUES(1);", &message).code(), SQLITE_ERROR);
    EXPECT_EQ(message, "no such table: missing");
    message = "untouched";
    EXPECT_TRUE(connection.executeSQL("INSERT INTO t VALUES(1);", &message));
    EXPECT_EQ(message, "untouched");
}

// Everything bound comes back unchanged through every reader, and the file holds it in the form the sqlite3 tool
// reads: UTF-8 text, blobs with their zero bytes, 64-bit integers.
TEST_F(ConnectionTest, BoundValuesComeBackThroughEveryReader)
{
    Connection connection;
    ASSERT_TRUE(connection.open(path("t.db")));
    ASSERT_TRUE(connection.executeSQL("CREATE TABLE t(i, j, d, s, b, n);"));

    QString const text = QString::fromUtf8("Grüße – 日本 \xF0\x9F\x8E\xA5");
    // The size is given because the blob starts with a zero byte: without it QByteArray would stop
    // there and be empty. The text above likewise holds a character outside the basic plane, which
    // takes four bytes in UTF-8 and two units in a QString.
    QByteArray const blob("\x00\x01\xFF\x00z", 5);
    {
        char const sql[] = "INSERT INTO t VALUES(?1, ?2, ?3, ?4, ?5, ?6);";
        auto const insert = connection.prepareSQL(sql, sizeof sql);
        ASSERT_TRUE(insert->error());
        for (int row = 1; row <= 2; ++row) {
            // SQLite refuses to bind to a statement that has been stepped and not reset, so from
            // the second row on this must come before the binds. On the fresh statement of the
            // first row it has no effect and succeeds.
            ASSERT_TRUE(insert->reset());
            ASSERT_TRUE(insert->bindInt(1, -row));
            // Row 1 gets 2^41 = 2199023255552 and row 2 gets 2^42, both too large for 32 bits, so
            // a value narrowed on its way in or out would show.
            ASSERT_TRUE(insert->bindInt64(2, Q_INT64_C(1) << (40 + row)));
            ASSERT_TRUE(insert->bindDouble(3, 0.25 * row));
            ASSERT_TRUE(insert->bindText(4, text));
            ASSERT_TRUE(insert->bindBlob(5, blob));
            ASSERT_TRUE(insert->bindNull(6));
            EXPECT_EQ(insert->step().code(), SQLITE_DONE);
            EXPECT_EQ(insert->lastInsertRowID(), row);
            EXPECT_EQ(connection.lastInsertRowID(), row);
        }
        // Reset first, or the bind would fail as misuse before its index is looked at. The
        // statement has six parameters, so index 7 is out of range.
        ASSERT_TRUE(insert->reset());
        EXPECT_EQ(insert->bindInt(7, 1).code(), SQLITE_RANGE);
    }

    auto const select = connection.prepareSQL(QStringLiteral("SELECT i, j, d, s, b, n FROM t ORDER BY rowid;"));
    ASSERT_TRUE(select->error());
    ASSERT_EQ(select->step().code(), SQLITE_ROW);
    EXPECT_EQ(select->columnInt(0), -1);
    EXPECT_EQ(select->columnInt64(1), Q_INT64_C(1) << 41);
    EXPECT_EQ(select->columnDouble(2), 0.25);
    EXPECT_EQ(select->columnText(3), text);
    EXPECT_EQ(select->columnTextRaw(3), text);
    EXPECT_EQ(select->columnBlob(4), blob);
    EXPECT_EQ(select->columnBlobRaw(4), blob);
    // Null and not merely empty: a NULL column stays distinguishable from an empty text or blob.
    EXPECT_TRUE(select->columnText(5).isNull());
    EXPECT_TRUE(select->columnBlob(5).isNull());
    // The wrapper's own type numbers, which differ from SQLite's constants: here 3 is an integer,
    // 4 a floating-point number, 1 text, 2 a blob and 0 NULL.
    int const types[] = {3, 3, 4, 1, 2, 0};
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(select->columnType(column), types[column]) << column;
    ASSERT_EQ(select->step().code(), SQLITE_ROW);
    EXPECT_EQ(select->columnInt64(1), Q_INT64_C(1) << 42);
    EXPECT_EQ(select->step().code(), SQLITE_DONE);

    EXPECT_EQ(sqlite3Cli(file("t.db"), "SELECT s, hex(b), typeof(n), j FROM t WHERE i = -1;"),
              text.toStdString() + "|0001FF007A|null|2199023255552\n");
}

TEST_F(ConnectionTest, PragmasAreWrittenAndReadBack)
{
    Connection connection;
    ASSERT_TRUE(connection.open(path("p.db")));

    // Page size first: it only applies to a file that has no page yet.
    ASSERT_TRUE(connection.setNumberInPragma(NumericalPragmas::PageSize, 8192));
    for (EnablingPragmas const pragma :
         {EnablingPragmas::ForeignKeys, EnablingPragmas::ReadUncommitted, EnablingPragmas::RecursiveTriggers}) {
        for (bool const wanted : {true, false}) {
            ASSERT_TRUE(connection.setPragmaEnabled(pragma, wanted));
            // Starts as the opposite of what was set, so a read that writes nothing fails. The
            // switch goes on and then off, so at least one of the two rounds changes the setting
            // whatever its default is.
            bool value = !wanted;
            EXPECT_EQ(connection.pragmaEnabled(pragma, value).code(), SQLITE_DONE);
            EXPECT_EQ(value, wanted) << static_cast<int>(pragma);
        }
    }
    for (int level = 0; level <= 3; ++level) {
        ASSERT_TRUE(connection.setSynchronous(static_cast<Synchronous>(level)));
        // Any start other than the level under test will do: level 0 begins at 3, the others at 0.
        Synchronous value = static_cast<Synchronous>(level == 0 ? 3 : 0);
        EXPECT_EQ(connection.synchronous(value).code(), SQLITE_DONE);
        EXPECT_EQ(static_cast<int>(value), level);
    }
    // Delete comes last because a new file starts in that mode; tried first, it would pass without
    // any change having been made.
    for (JournalMode const mode : {JournalMode::Truncate, JournalMode::Persist, JournalMode::Memory, JournalMode::Off,
                                   JournalMode::Wal, JournalMode::Delete}) {
        ASSERT_TRUE(connection.setJournalMode(mode));
        JournalMode value = mode == JournalMode::Wal ? JournalMode::Off : JournalMode::Wal;
        EXPECT_EQ(connection.journalMode(value).code(), SQLITE_DONE);
        EXPECT_EQ(value, mode) << static_cast<int>(mode);
    }
    ASSERT_TRUE(connection.setNumberInPragma(NumericalPragmas::UserVersion, 7));
    ASSERT_TRUE(connection.executeSQL("CREATE TABLE t(x);"));
    int number = 0;
    EXPECT_EQ(connection.numberInPragma(NumericalPragmas::UserVersion, number).code(), SQLITE_DONE);
    EXPECT_EQ(number, 7);
    EXPECT_TRUE(connection.numberInPragma(NumericalPragmas::PageSize, number));
    EXPECT_EQ(number, 8192);
    EXPECT_TRUE(connection.numberInPragma(NumericalPragmas::PageCount, number));
    // One page for the header and the schema, one for the root of table t.
    EXPECT_EQ(number, 2);
    // Write-ahead logging is recorded in the file, as are the user version and the page size, so
    // the tool sees all three after the connection is closed. Settings such as foreign_keys belong
    // to the handle and would not show there.
    ASSERT_TRUE(connection.setJournalMode(JournalMode::Wal));
    connection.close();

    EXPECT_EQ(sqlite3Cli(file("p.db"), "PRAGMA user_version; PRAGMA page_size; PRAGMA journal_mode;"),
              "7\n8192\nwal\n");
}

TEST_F(ConnectionTest, ArgumentsOutsideTheEnumerationsAreRefusedWithoutTouchingTheFile)
{
    Connection connection;
    ASSERT_TRUE(connection.open(path("p.db")));
    ASSERT_TRUE(connection.setNumberInPragma(NumericalPragmas::UserVersion, 3));

    // Values just past the ends of the enumerations are refused with -1, the code of
    // Error::UnexpectedAnswer. The three foreign switches, for example, are numbered 0 to 2, so
    // both 3 and -1 are outside.
    EXPECT_EQ(connection.setPragmaEnabled(static_cast<EnablingPragmas>(3), true).code(), -1);
    EXPECT_EQ(connection.setPragmaEnabled(static_cast<EnablingPragmas>(-1), true).code(), -1);
    EXPECT_EQ(connection.setNumberInPragma(static_cast<NumericalPragmas>(3), 9).code(), -1);
    EXPECT_EQ(connection.setJournalMode(static_cast<JournalMode>(6)).code(), -1);
    EXPECT_EQ(connection.setSynchronous(static_cast<Synchronous>(4)).code(), -1);

    bool enabled = true;
    EXPECT_EQ(connection.pragmaEnabled(static_cast<EnablingPragmas>(7), enabled).code(), -1);
    EXPECT_TRUE(enabled);
    int number = 11;
    EXPECT_EQ(connection.numberInPragma(static_cast<NumericalPragmas>(-2), number).code(), -1);
    EXPECT_EQ(number, 11);

    // The refused calls left no trace: the version is still 3 and the journal is still in its
    // starting mode.
    EXPECT_TRUE(connection.numberInPragma(NumericalPragmas::UserVersion, number));
    EXPECT_EQ(number, 3);
    JournalMode mode = JournalMode::Off;
    EXPECT_TRUE(connection.journalMode(mode));
    EXPECT_EQ(mode, JournalMode::Delete);
}

// Each step of a script, separated by spaces: "B", "C", "R" begin, commit and roll back and must succeed, with
// "!" they must fail as SQLite's plain statements do; "I<n>" inserts n; "D<n>" checks the depth; "S<values>"
// checks what a second connection (the sqlite3 program) reads from the file at that moment, values joined by
// commas; "X" runs a plain ROLLBACK behind the levels' back, as SQLite does by itself after a full disk.
struct NestingCase
{
    // Becomes part of the test's name, where GoogleTest takes letters and digits but no spaces.
    char const* name;
    char const* script;
    // The rows left after the connection is closed, joined by commas; empty when nothing was
    // committed.
    char const* finallyStored;
};

class TransactionNesting : public ConnectionTest, public ::testing::WithParamInterface<NestingCase>
{
};

TEST_P(TransactionNesting, LevelsPairUpAndOnlyTheOutermostEndsTheTransaction)
{
    Connection connection;
    ASSERT_TRUE(connection.open(path("t.db")));
    // The settings store's journal: a second connection reads the last commit while a transaction is open.
    ASSERT_TRUE(connection.setJournalMode(JournalMode::Wal));
    ASSERT_TRUE(connection.executeSQL("CREATE TABLE t(x);"));
    // Reads in another process, so it sees committed rows only. An empty table gives an empty
    // line, which is what a bare "S" expects.
    auto const stored = [&] { return sqlite3Cli(file("t.db"), "SELECT ifnull(group_concat(x), '') FROM t;"); };

    QStringList const steps = QString::fromLatin1(GetParam().script).split(QLatin1Char(' '));
    // Steps are parted by exactly one space: a doubled one would yield an empty step, which has no
    // first character to read.
    for (QString const& step : steps) {
        SCOPED_TRACE(step.toStdString());
        QChar const kind = step.at(0);
        QString const rest = step.mid(1);
        if (kind == QLatin1Char('B') || kind == QLatin1Char('C') || kind == QLatin1Char('R')) {
            Error const code = kind == QLatin1Char('B')   ? connection.beginTransaction()
                               : kind == QLatin1Char('C') ? connection.commitTransaction()
                                                          : connection.rollbackTransaction();
            if (rest == QLatin1String("!"))
                EXPECT_EQ(code.code(), SQLITE_ERROR);
            else
                EXPECT_TRUE(code) << code.code() << " " << connection.lastErrorMessage().toStdString();
        } else if (kind == QLatin1Char('I')) {
            ASSERT_TRUE(connection.executeSQL(QStringLiteral("INSERT INTO t VALUES(%1);").arg(rest)));
        } else if (kind == QLatin1Char('D')) {
            // Asked after begins and ends alike: the depth counts the open levels, 0 outside a
            // transaction and 2 after a second "B".
            EXPECT_EQ(connection.transactionDepth(), rest.toInt());
        } else if (kind == QLatin1Char('S')) {
            EXPECT_EQ(stored(), rest.toStdString() + "\n");
        } else if (kind == QLatin1Char('X')) {
            // Sent as plain SQL and not through rollbackTransaction(), so no level is ended by
            // name. The "D0" that follows in the script shows that the depth still falls to 0, and
            // the next "B" opens a real transaction again.
            ASSERT_TRUE(connection.executeSQL("ROLLBACK;"));
        } else {
            FAIL() << "unknown step";
        }
    }
    EXPECT_EQ(connection.transactionDepth(), 0);
    connection.close();
    EXPECT_EQ(stored(), std::string(GetParam().finallyStored) + "\n");
}

// In the three-level case 1 is written at depth 1, 2 at depth 2 and 3 at depth 3. The "C" hands 3
// to the middle level, whose "R" then undoes both 2 and 3; 4 is written at depth 1 again, and the
// last "C" stores "1,4".
INSTANTIATE_TEST_SUITE_P(
    Connection, TransactionNesting,
    ::testing::Values(NestingCase{"OneLevelCommits", "D0 B D1 I1 S C D0 S1", "1"},
                      NestingCase{"OneLevelRollsBack", "B I1 R I2", "2"},
                      NestingCase{"InnerCommitThenOuterRollbackLeavesNothing", "B I1 B D2 I2 C D1 S R D0", ""},
                      NestingCase{"InnerRollbackKeepsTheOutersEarlierWrites", "B I1 B I2 R D1 I3 C", "1,3"},
                      NestingCase{"InnerCommitIsKeptByTheOuterCommit", "B I1 B I2 C S C S1,2", "1,2"},
                      NestingCase{"ThreeLevelsTheMiddleRolledBackTakesTheInnermostAlong",
                                  "B I1 B I2 B D3 I3 C R D1 I4 C", "1,4"},
                      NestingCase{"SiblingLevelsEachDecideForThemselves", "B B I1 C B I2 R B I3 C C", "1,3"},
                      NestingCase{"CommitAndRollbackWithoutATransactionFail", "C! R! I1 B I2 C C! R!", "1,2"},
                      NestingCase{"ATransactionSQLiteEndedLeavesNoLevelOpen", "B I1 B I2 X D0 B D1 I3 C D0", "3"}),
    [](::testing::TestParamInfo<NestingCase> const& info) { return std::string(info.param.name); });

TEST_F(ConnectionTest, IntegrityCheckTellsIntactFromDamaged)
{
    // A file of some pages, damaged three ways: pages zeroed, the file cut short, bytes that are no database.
    sqlite3Cli(file("sound.db"), "CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT); CREATE INDEX tb ON t(b);"
                                 "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000) "
                                 "INSERT INTO t SELECT x, hex(randomblob(40)) FROM c;");
    std::string const sound = fileBytes(file("sound.db"));
    // The cut below keeps 100000 bytes, so the file must be longer for anything to be lost. The
    // cut falls inside page 25, since 24 * 4096 = 98304.
    ASSERT_GT(sound.size(), 100000u);
    std::string zeroed = sound;
    zeroed.replace(5 * 4096, 2 * 4096, std::string(2 * 4096, '\0'));
    writeFile(file("zeroed.db"), zeroed);
    writeFile(file("truncated.db"), sound.substr(0, 100000));
    writeFile(file("text.db"), std::string(2000, 'x'));
    // An index that no longer matches its table: every page reads, the check lists what it found.
    sqlite3Cli(file("index.db"),
               "CREATE TABLE t(a, b); CREATE INDEX ti ON t(a); INSERT INTO t VALUES(1, 'x'), (2, 'y');"
               "PRAGMA writable_schema = on;"
               "UPDATE sqlite_master SET sql = 'CREATE INDEX ti ON t(b)' WHERE name = 'ti';");

    // The verdict is 0 for intact and 1 for damaged; the code tells how the check ended. The two
    // are separate: index.db is damaged although its check ran through to SQLITE_DONE.
    struct Case
    {
        char const* name;
        int verdict;
        int code;
    } const cases[] = {
        {"sound.db", 0, SQLITE_DONE},        {"index.db", 1, SQLITE_DONE},  {"zeroed.db", 1, SQLITE_CORRUPT},
        {"truncated.db", 1, SQLITE_CORRUPT}, {"text.db", 1, SQLITE_NOTADB},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each file, because an open connection would keep its first handle and
        // check the same file again.
        Connection connection;
        // Opening succeeds even for text.db, since SQLite does not read the header until a
        // statement needs it.
        ASSERT_TRUE(connection.open(path(c.name)));
        // A leftover entry shows that the list is replaced and not added to.
        QStringList messages{"stale"};
        Error error = Error::NoError;
        EXPECT_EQ(connection.integrityCheck(&messages, &error, 100), c.verdict);
        EXPECT_EQ(error.code(), c.code);
        if (c.verdict == 0) {
            EXPECT_EQ(messages, QStringList{"ok"});
        } else if (c.code == SQLITE_DONE) {
            EXPECT_EQ(messages, (QStringList{"row 1 missing from index ti", "row 2 missing from index ti"}));
        }
        // Both results may be left out, and a second check on the same connection comes to the
        // same verdict.
        EXPECT_EQ(connection.integrityCheck(nullptr, nullptr, 100), c.verdict);
    }
}

// The plain suffix is tried first, then "_ins_1", "_ins_2" and so on, and the first gap is taken.
// A name also counts as taken when only its "-wal" exists, as that log would otherwise end up
// beside a file it does not belong to.
TEST_F(ConnectionTest, MarkFileAsTakesTheFirstFreeName)
{
    struct Case
    {
        char const* name;
        std::vector<std::string> taken; // suffixes after "db-corrupted"
        char const* expected;           // suffix of the new name, nullptr when the file stays
    } const cases[] = {
        {"free", {}, "-corrupted"},
        {"base taken", {"-corrupted"}, "-corrupted_ins_1"},
        {"two taken", {"-corrupted", "-corrupted_ins_1"}, "-corrupted_ins_2"},
        {"only the companion of the base", {"-corrupted-wal"}, "-corrupted_ins_1"},
        {"a gap", {"-corrupted", "-corrupted_ins_2"}, "-corrupted_ins_1"},
    };
    int round = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own folder, so names taken in one cannot affect the next.
        fs::path const folder = temp_.path() / std::to_string(++round);
        fs::create_directory(folder);
        fs::path const db = folder / "db";
        writeFile(db, "settings bytes");
        for (auto const& suffix : c.taken)
            writeFile(folder / ("db" + suffix), "older");

        EXPECT_TRUE(core::rsqlite::markFileAs(QString::fromStdString(db.string()), QStringLiteral("-corrupted")));
        EXPECT_FALSE(fs::exists(db));
        EXPECT_EQ(fileBytes(folder / (std::string("db") + c.expected)), "settings bytes");
        // The older files keep their bytes: setting a file aside must not overwrite one that was
        // set aside before.
        for (auto const& suffix : c.taken)
            EXPECT_EQ(fileBytes(folder / ("db" + suffix)), "older");
    }
}

TEST_F(ConnectionTest, MarkFileAsGivesUpAfter128NumberedNames)
{
    fs::path const db = file("db");
    writeFile(db, "settings bytes");
    writeFile(file("db-from_future_5"), "older");
    // With the plain name and the numbers 1 to 128 taken, no candidate is left: the call answers
    // false, the file stays where it was, and 129 is not tried.
    for (int n = 1; n <= 128; ++n)
        writeFile(file("db-from_future_5_ins_" + std::to_string(n)), "older");
    QString const qdb = QString::fromStdString(db.string());

    EXPECT_FALSE(core::rsqlite::markFileAs(qdb, QStringLiteral("-from_future_5")));
    EXPECT_EQ(fileBytes(db), "settings bytes");
    EXPECT_FALSE(fs::exists(file("db-from_future_5_ins_129")));

    // Freeing the highest number shows that 128 itself is still in the range tried.
    fs::remove(file("db-from_future_5_ins_128"));
    EXPECT_TRUE(core::rsqlite::markFileAs(qdb, QStringLiteral("-from_future_5")));
    EXPECT_EQ(fileBytes(file("db-from_future_5_ins_128")), "settings bytes");

    EXPECT_FALSE(core::rsqlite::markFileAs(path("no-such-file"), QStringLiteral("-corrupted")));
    EXPECT_FALSE(fs::exists(file("no-such-file-corrupted")));
}

// A file in write-ahead-log mode whose last commits live only in its "-wal" keeps them when it is set aside,
// and nothing of it stays beside the old name to be replayed into a new file there.
TEST_F(ConnectionTest, MarkFileAsMovesTheWriteAheadLogWithTheFile)
{
    fs::path const live = file("live.db");
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(live.c_str(), &writer), SQLITE_OK);
    // Automatic checkpoints are switched off so that the inserted row stays in the log and is not
    // copied into the database file.
    ASSERT_EQ(sqlite3_exec(writer,
                           "PRAGMA journal_mode = wal; PRAGMA wal_autocheckpoint = 0; CREATE TABLE t(x);"
                           "INSERT INTO t VALUES('only in the log');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // A snapshot of the three files while the writer still holds them, as after a crash.
    for (char const* suffix : {"", "-wal", "-shm"}) {
        ASSERT_TRUE(fs::exists(live.string() + suffix)) << suffix;
        fs::copy_file(live.string() + suffix, file("db").string() + suffix);
    }
    // Close only after copying: when the last handle closes, SQLite writes the log back into the
    // database and deletes it, and the copies would show nothing.
    sqlite3_close(writer);
    ASSERT_GT(fs::file_size(file("db-wal")), 0u);

    ASSERT_TRUE(core::rsqlite::markFileAs(path("db"), QStringLiteral("-corrupted")));
    for (char const* suffix : {"", "-wal", "-shm"}) {
        EXPECT_FALSE(fs::exists(file("db").string() + suffix)) << suffix;
        EXPECT_TRUE(fs::exists(file("db-corrupted").string() + suffix)) << suffix;
    }
    // SQLite finds a log by the database's name with "-wal" added. The row can be read here only
    // because the log was renamed to match its file.
    EXPECT_EQ(sqlite3Cli(file("db-corrupted"), "SELECT x FROM t;"), "only in the log\n");
}
