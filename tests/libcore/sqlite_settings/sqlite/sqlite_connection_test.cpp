/*
 * Runs SQLiteConnection and the queries it prepares against a real database file, with a fresh
 * fixture object for each test. Results are checked from two sides: through the connection's own
 * return values, and through the sqlite3 tool, which reads the same file from outside and so shows
 * what was really stored. Where silence or a certain message matters, the calls run inside a
 * lambda whose log records are captured and then inspected. Queued SQLite errors are a separate
 * channel that is drained before each test, so a count taken at the end belongs to that test
 * alone.
 */
#include "libcore/sqlite_settings/sqlite/sqlite_connection.h"

#include "tests/libcore/sqlite_settings/sqlite/state_db_test_helpers.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

using core::sqlite::Integrity;
using core::sqlite::IQueryState;
using core::sqlite::SQLiteConnection;
using core::sqlite::StepResult;
using state_db_test::takeSQLiteErrors;
using state_db_test::trimmed;
using test_support::recordsLoggedBy;
using test_support::sqlite3Cli;

namespace {

// A database that sqlite3_open16 creates keeps its text in UTF-16, in the machine's byte order.
std::string utf16Hex(QString const& text)
{
    // QString::size() counts 16-bit units, hence the doubling to get bytes. Upper case matches
    // what SQLite's hex() prints. On a little-endian machine "ab" gives 61006200.
    return QByteArray(reinterpret_cast<char const*>(text.utf16()), text.size() * 2).toHex().toUpper().toStdString();
}

// A table of 2000 rows whose cell pointers on one leaf page are overwritten: the header stays readable, so the
// file opens and its user version reads, but the integrity check reports every broken cell.
void makeDamagedDatabase(std::filesystem::path const& file)
{
    // The page size is fixed here because the offset below is computed from it. 2000 payloads of
    // 100 bytes need at least 200000 bytes, so the file reaches far beyond its eleventh page.
    sqlite3Cli(file, "PRAGMA page_size=4096; CREATE TABLE filler(id INTEGER PRIMARY KEY, payload BLOB);"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000) "
                     "INSERT INTO filler SELECT i, zeroblob(100) FROM n; PRAGMA user_version=1;");
    std::string bytes = test_support::fileBytes(file);
    // Ten whole pages are skipped, then the 8-byte header of a leaf page: 40960 + 8 = 40968, where
    // that page's array of cell pointers begins.
    std::size_t const cellPointers = 4096 * 10 + 8;
    // A fatal assertion leaves only this helper, not the test that called it. The caller therefore
    // checks for itself that the file is damaged before going on.
    ASSERT_GT(bytes.size(), cellPointers + 64);
    // Cell pointers are two bytes each, so 64 bytes spoil 32 of them. Each becomes 65535, far
    // outside a 4096-byte page. Replacing with the same length leaves all other pages where they
    // were.
    bytes.replace(cellPointers, 64, std::string(64, '\xff'));
    test_support::writeFile(file, bytes);
}

// Connections are locals of the test bodies, so they are destroyed before temp_ is.
class Connection : public ::testing::Test
{
protected:
    // The result is dropped on purpose: the call only clears what earlier tests left behind.
    void SetUp() override { takeSQLiteErrors(); }

    QString path() const { return QString::fromStdString(file().string()); }
    // Only a path: nothing exists there until a test opens it, writes it or runs the sqlite3 tool
    // on it.
    std::filesystem::path file() const { return temp_.path() / "state.db"; }

    test_support::TempFolder temp_;
};

} // namespace

TEST_F(Connection, OpensAMissingFileAsAFreshSoundDatabase)
{
    SQLiteConnection connection;
    EXPECT_FALSE(connection.isOpened());
    ASSERT_TRUE(connection.open(path()));
    EXPECT_TRUE(connection.isOpened());
    EXPECT_TRUE(std::filesystem::exists(file()));
    // Zero is SQLite's default for a new file. It differs from the -1 expected when the version
    // cannot be read.
    EXPECT_EQ(connection.userVersion(), 0);
    EXPECT_EQ(connection.checkIntegrity(), Integrity::Sound);
    EXPECT_TRUE(connection.integrityCheck());
    // Opening a connection that is already open succeeds.
    EXPECT_TRUE(connection.open(path()));
    EXPECT_EQ(takeSQLiteErrors(), 0);

    connection.close();
    EXPECT_FALSE(connection.isOpened());
    // Closing twice must be harmless and must leave the connection able to open again.
    connection.close();
    EXPECT_TRUE(connection.open(path()));
}

TEST_F(Connection, WhereNoFileCanBeMadeEverythingFailsQuietly)
{
    // Two different obstacles are tried: a path whose parent folder does not exist, since SQLite
    // creates files but not folders, and a path that is itself a folder.
    std::filesystem::create_directory(temp_.path() / "a_folder");
    for (QString const& where :
         {path() + "-missing/state.db", QString::fromStdString((temp_.path() / "a_folder").string())}) {
        SCOPED_TRACE(where.toStdString());
        SQLiteConnection connection;
        auto const records = recordsLoggedBy([&] {
            EXPECT_FALSE(connection.open(where));
            EXPECT_FALSE(connection.isOpened());
            EXPECT_FALSE(connection.executeSQL("CREATE TABLE t(x);"));
            EXPECT_FALSE(connection.beginTransaction());
            EXPECT_FALSE(connection.setUserVersion(3));
            EXPECT_FALSE(connection.setWALAutoCommitPageCount(100));
            // With no database to look at, the verdict must not be Damaged, which is kept for
            // files that were examined.
            EXPECT_EQ(connection.checkIntegrity(), Integrity::Undetermined);
            auto const query = connection.prepareSQL("SELECT 1;");
            // prepareSQL hands out an object even without an open database, so callers may use the
            // result without a null test. The failure shows up in step().
            ASSERT_TRUE(query);
            EXPECT_EQ(query->step(), StepResult::Error);
        });
        EXPECT_TRUE(records.empty());
        EXPECT_EQ(takeSQLiteErrors(), 0);
    }
}

TEST_F(Connection, UserVersionIsTheValueReadAtTheLastOpen)
{
    SQLiteConnection connection;
    ASSERT_TRUE(connection.open(path()));
    ASSERT_TRUE(connection.setUserVersion(5));
    // The write reaches the file, but the value held by the connection stays at what open() read.
    // It becomes 5 only after the close and reopen below.
    EXPECT_EQ(connection.userVersion(), 0);
    EXPECT_EQ(trimmed(sqlite3Cli(file(), "PRAGMA user_version;")), "5");
    connection.close();
    ASSERT_TRUE(connection.open(path()));
    EXPECT_EQ(connection.userVersion(), 5);
}

TEST_F(Connection, PragmasReachTheFileAndUnknownModesChangeNothing)
{
    SQLiteConnection connection;
    ASSERT_TRUE(connection.open(path()));
    ASSERT_TRUE(connection.executeSQL("CREATE TABLE t(x);"));

    // Asks through the tested connection itself, because synchronous and wal_autocheckpoint belong
    // to a connection and are not stored in the file. The sqlite3 tool would only report its own
    // values.
    auto const pragma = [&](char const* name) {
        auto const query = connection.prepareSQL(QStringLiteral("PRAGMA %1;").arg(QLatin1String(name)));
        return query->step() == StepResult::Row ? query->columnText(0) : QStringLiteral("<no row>");
    };

    // The order of the rows matters: a rejected mode expects the value set by the row before it.
    // Mode 2 follows Wal and must leave "wal"; -1 follows Delete and must leave "delete". Modes
    // are plain ints so that values outside the enumeration can be listed.
    struct JournalCase
    {
        int mode;
        bool accepted;
        char const* onDisk;
    } const journalCases[] = {{SQLiteConnection::Wal, true, "wal"},
                              {2, false, "wal"},
                              {SQLiteConnection::Delete, true, "delete"},
                              {-1, false, "delete"},
                              {SQLiteConnection::Wal, true, "wal"}};
    for (auto const& c : journalCases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(connection.setJournalingMode(static_cast<SQLiteConnection::JournalingMode>(c.mode)), c.accepted);
        // WAL mode is recorded in the file, so an outside reader can confirm it.
        EXPECT_EQ(trimmed(sqlite3Cli(file(), "PRAGMA journal_mode;")), c.onDisk);
    }

    // Again each row builds on the last: after Extra has put 3 into effect, the rejected 4 and -1
    // must both leave it at 3.
    struct SynchronousCase
    {
        int type;
        bool accepted;
        char const* inEffect;
    } const synchronousCases[] = {{SQLiteConnection::Off, true, "0"},
                                  {SQLiteConnection::Normal, true, "1"},
                                  {SQLiteConnection::Full, true, "2"},
                                  {SQLiteConnection::Extra, true, "3"},
                                  {4, false, "3"},
                                  {-1, false, "3"}};
    for (auto const& c : synchronousCases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(connection.setSynchronousType(static_cast<SQLiteConnection::SynchronousType>(c.type)), c.accepted);
        EXPECT_EQ(pragma("synchronous"), QLatin1String(c.inEffect));
    }

    EXPECT_TRUE(connection.setWALAutoCommitPageCount(100));
    EXPECT_EQ(pragma("wal_autocheckpoint"), QStringLiteral("100"));
}

TEST_F(Connection, ValuesRoundTripThroughTheFile)
{
    SQLiteConnection connection;
    ASSERT_TRUE(connection.open(path()));
    // Columns without a declared type have no affinity, so SQLite stores each value as bound and
    // typeof() tells what the binding chose.
    ASSERT_TRUE(connection.executeSQL("CREATE TABLE v(i, l, t, b, e, n, z);"));

    QString const text = QString::fromUtf8("Grüße ✓ ok");
    // The length is passed explicitly because the first byte is zero; without it the array would
    // be built as a C string and come out empty.
    QByteArray const blob("\x00\x01\xff\x00z", 5);
    // 2^40 + 5 = 1099511627781 does not fit in 32 bits, so any narrowing on the way in or out
    // would show.
    qint64 const large = (qint64(1) << 40) + 5;
    QString const withNul = QString::fromUtf8("ab\0cd", 5);

    auto const insert = connection.prepareSQL(QStringLiteral("INSERT INTO v VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7);"));
    EXPECT_TRUE(insert->bindInt(1, -7));
    EXPECT_TRUE(insert->bindInt64(2, large));
    EXPECT_TRUE(insert->bindText(3, text));
    EXPECT_TRUE(insert->bindBlob(4, blob));
    EXPECT_TRUE(insert->bindBlob(5, QByteArray()));
    EXPECT_TRUE(insert->bindText(6, QString()));
    EXPECT_TRUE(insert->bindText(7, withNul));
    // The refused binding must not spoil the statement: the step that follows still inserts the
    // row with the seven good values.
    EXPECT_FALSE(insert->bindInt(8, 1)); // no such parameter
    ASSERT_EQ(insert->step(), StepResult::Done);

    // What another reader of the file sees: types and bytes as bound, an empty blob and a null string as empty
    // values rather than NULL, and the text with its NUL whole.
    EXPECT_EQ(trimmed(sqlite3Cli(file(), "SELECT typeof(i), i, typeof(l), l, typeof(t), hex(t), typeof(b), hex(b), "
                                         "typeof(e), length(e), typeof(n), length(n), hex(z) FROM v;")),
              "integer|-7|integer|1099511627781|text|" + utf16Hex(text) + "|blob|0001FF007A|blob|0|text|0|" +
                  utf16Hex(withNul));

    auto const select = connection.prepareSQL("SELECT i, l, t, b, e, n, z FROM v;");
    ASSERT_EQ(select->step(), StepResult::Row);
    EXPECT_EQ(select->columnInt(0), -7);
    EXPECT_EQ(select->columnInt64(1), large);
    EXPECT_EQ(select->columnText(2), text);
    EXPECT_EQ(select->columnBlob(3), blob);
    EXPECT_TRUE(select->columnBlob(4).isEmpty());
    EXPECT_TRUE(select->columnText(5).isEmpty());
    // Reading back through columnText ends at the first NUL, although hex(z) above shows all five
    // characters in the file.
    EXPECT_EQ(select->columnText(6), QStringLiteral("ab"));
    EXPECT_EQ(select->step(), StepResult::Done);
}

TEST_F(Connection, BoundValuesAreTheCallersAtTheTimeOfBinding)
{
    SQLiteConnection connection;
    ASSERT_TRUE(connection.open(path()));
    ASSERT_TRUE(connection.executeSQL("CREATE TABLE v(t, b);"));
    auto const insert = connection.prepareSQL("INSERT INTO v VALUES (?1, ?2);");
    {
        // Both sources are gone or changed before the step: the text is overwritten after binding,
        // and the byte array is a temporary that dies at the end of its statement. The row can
        // only be right if binding took its own copy.
        QString text = QStringLiteral("original");
        insert->bindText(1, text);
        text.fill(QLatin1Char('X'));
        insert->bindBlob(2, QByteArray("short-lived"));
        QByteArray overwrite(64, 'Y'); // likely to land where the temporary was
        (void)overwrite;
    }
    ASSERT_EQ(insert->step(), StepResult::Done);
    // A reset keeps the bindings, so a second row comes out the same.
    EXPECT_TRUE(insert->reset());
    ASSERT_EQ(insert->step(), StepResult::Done);
    EXPECT_EQ(trimmed(sqlite3Cli(file(), "SELECT t, hex(b) FROM v;")),
              "original|" + QByteArray("short-lived").toHex().toUpper().toStdString() + "\noriginal|" +
                  QByteArray("short-lived").toHex().toUpper().toStdString());
}

TEST_F(Connection, FailedPreparationGivesAQueryThatDoesNothing)
{
    SQLiteConnection connection;
    ASSERT_TRUE(connection.open(path()));
    // Never opened, so it stands for a connection without a database in the last case.
    SQLiteConnection closed;

    // The comment-only text is a special case: SQLite reports no error for it but yields no
    // statement, and the query must still behave like a failed one.
    struct Case
    {
        char const* name;
        SQLiteConnection* on;
        char const* sql;
    } const cases[] = {
        {"syntax error", &connection, "SELEC 1;"},
        {"missing table", &connection, "SELECT x FROM nowhere;"},
        {"no statement at all", &connection, "  -- nothing"},
        {"closed connection", &closed, "SELECT 1;"},
    };
    auto const records = recordsLoggedBy([&] {
        for (auto const& c : cases) {
            SCOPED_TRACE(c.name);
            // Covers both overloads of prepareSQL, the one for narrow strings and the one for
            // QString.
            for (auto const& query : {c.on->prepareSQL(c.sql), c.on->prepareSQL(QString::fromLatin1(c.sql))}) {
                ASSERT_TRUE(query);
                EXPECT_FALSE(query->bindInt(1, 1));
                EXPECT_FALSE(query->bindInt64(1, 1));
                EXPECT_FALSE(query->bindText(1, QStringLiteral("x")));
                EXPECT_FALSE(query->bindBlob(1, QByteArray("x")));
                EXPECT_EQ(query->step(), StepResult::Error);
                // Reset is the one call that succeeds here, as there is nothing to rewind.
                EXPECT_TRUE(query->reset());
                EXPECT_EQ(query->columnInt(0), 0);
                EXPECT_EQ(query->columnInt64(0), 0);
                EXPECT_TRUE(query->columnText(0).isEmpty());
                EXPECT_TRUE(query->columnBlob(0).isEmpty());
            }
        }
        // By now every query of the loop is destroyed, and none may have left a count behind.
        EXPECT_FALSE(connection.hasPreparedStatements());
    });
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(takeSQLiteErrors(), 0);
}

TEST_F(Connection, ColumnsOutsideTheCurrentRowReadEmpty)
{
    SQLiteConnection connection;
    ASSERT_TRUE(connection.open(path()));
    // Three columns make 0 to 2 the valid indexes; 3, 99 and the negative ones below lie outside
    // and must give empty values.
    auto const query = connection.prepareSQL("SELECT 42, 'text', x'0102';");
    EXPECT_EQ(query->columnInt(0), 0); // not stepped yet
    ASSERT_EQ(query->step(), StepResult::Row);
    EXPECT_EQ(query->columnInt(0), 42);
    EXPECT_EQ(query->columnText(1), QStringLiteral("text"));
    EXPECT_EQ(query->columnBlob(2), QByteArray("\x01\x02"));
    EXPECT_EQ(query->columnInt(3), 0);
    EXPECT_EQ(query->columnInt64(-1), 0);
    EXPECT_TRUE(query->columnText(99).isNull());
    EXPECT_TRUE(query->columnBlob(-5).isEmpty());
    EXPECT_EQ(query->step(), StepResult::Done);
    // Once step() has returned Done there is no current row, so even a valid index reads as zero.
    EXPECT_EQ(query->columnInt(0), 0);
}

TEST_F(Connection, TransactionsCommitOrRollBack)
{
    SQLiteConnection connection;
    ASSERT_TRUE(connection.open(path()));
    ASSERT_TRUE(connection.executeSQL("CREATE TABLE t(x);"));

    ASSERT_TRUE(connection.beginTransaction());
    // The refused second begin must leave the first transaction running, which the insert and
    // rollback after it prove.
    EXPECT_FALSE(connection.beginTransaction()); // no nesting
    ASSERT_TRUE(connection.executeSQL("INSERT INTO t VALUES (1);"));
    ASSERT_TRUE(connection.rollbackTransaction());
    EXPECT_EQ(trimmed(sqlite3Cli(file(), "SELECT count(*) FROM t;")), "0");

    ASSERT_TRUE(connection.beginTransaction());
    ASSERT_TRUE(connection.executeSQL(QStringLiteral("INSERT INTO t VALUES (2);")));
    // The row is written but not committed, so another reader still counts none.
    EXPECT_EQ(trimmed(sqlite3Cli(file(), "SELECT count(*) FROM t;")), "0");
    ASSERT_TRUE(connection.endTransaction());
    EXPECT_EQ(trimmed(sqlite3Cli(file(), "SELECT x FROM t;")), "2");

    // The transaction was ended above, so neither call has one to act on.
    EXPECT_FALSE(connection.endTransaction());
    EXPECT_FALSE(connection.rollbackTransaction());
}

TEST_F(Connection, LiveStatementsKeepTheDatabaseOpen)
{
    sqlite3Cli(file(), "CREATE TABLE t(x); INSERT INTO t VALUES (1), (2), (3);");
    // Held by pointer so that the connection can be destroyed below while a query made from it
    // lives on.
    auto connection = std::make_unique<SQLiteConnection>();
    ASSERT_TRUE(connection->open(path()));
    EXPECT_FALSE(connection->hasPreparedStatements());

    auto done = connection->prepareSQL("SELECT count(*) FROM t;");
    ASSERT_EQ(done->step(), StepResult::Row);
    ASSERT_EQ(done->step(), StepResult::Done);
    EXPECT_TRUE(connection->hasPreparedStatements()); // stepped to its end, but alive
    // This resets the smart pointer and so destroys the query; it is not the query's own reset(),
    // which would only rewind it.
    done.reset();
    EXPECT_FALSE(connection->hasPreparedStatements());

    auto const query = connection->prepareSQL("SELECT x FROM t ORDER BY x;");
    // The connection object goes first, yet the query must still deliver all three rows.
    connection.reset();
    QStringList values;
    while (query->step() == StepResult::Row)
        values << query->columnText(0);
    EXPECT_EQ(values, QStringList({"1", "2", "3"}));
}

TEST_F(Connection, CloseWithALiveStatementNeitherWaitsNorLogs)
{
    SQLiteConnection connection;
    ASSERT_TRUE(connection.open(path()));
    ASSERT_TRUE(connection.executeSQL("CREATE TABLE t(x); INSERT INTO t VALUES (7);"));
    auto query = connection.prepareSQL("SELECT x FROM t;");

    auto const start = std::chrono::steady_clock::now();
    auto const records = recordsLoggedBy([&] { connection.close(); });
    // One second is well under the roughly four seconds that a busy call waits, so a close that
    // waited for the statement would be noticed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(records.empty());
    EXPECT_FALSE(connection.isOpened());
    // The two states are independent: the connection counts as closed while the statement it
    // prepared is still alive.
    EXPECT_TRUE(connection.hasPreparedStatements());
    query.reset();
    EXPECT_FALSE(connection.hasPreparedStatements());

    ASSERT_TRUE(connection.open(path()));
    auto const again = connection.prepareSQL("SELECT x FROM t;");
    ASSERT_EQ(again->step(), StepResult::Row);
    EXPECT_EQ(again->columnInt(0), 7);
    EXPECT_EQ(takeSQLiteErrors(), 0);
}

TEST_F(Connection, IntegrityCheckReportsEveryProblemOfADamagedFile)
{
    makeDamagedDatabase(file());
    // The tool's report of the same file serves as the reference for what the log must contain.
    auto const outside = test_support::sqlite3CliResult(file(), "PRAGMA integrity_check;");
    ASSERT_NE(trimmed(outside.output), "ok") << "the fixture is not damaged";

    SQLiteConnection connection;
    connection.setLogModuleName(vz::log::Channel::Data);
    // Starts at the wrong answer, so the test fails if the check is never reached.
    Integrity verdict = Integrity::Sound;
    std::string const text = test_support::textLoggedBy([&] {
        ASSERT_TRUE(connection.open(path()));
        // Two checks run inside one capture, so each reported problem is expected twice.
        verdict = connection.checkIntegrity();
        EXPECT_FALSE(connection.integrityCheck());
    });
    EXPECT_EQ(verdict, Integrity::Damaged);
    EXPECT_EQ(connection.userVersion(), 1);

    // Both checks log every problem the sqlite3 tool prints, under the module name set. SQLite hands the
    // problems of one tree over as one row of several lines, so the log has a record per row, not per line.
    std::istringstream lines(outside.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Error:", 0) == 0 || line.find("malformed") != std::string::npos)
            continue; // the tool's own report of how the check ended, not a row
        // Searches the raw text, not the parsed records, because one record can span several
        // lines. The second search starts after the first hit, so both checks must have logged the
        // line.
        std::size_t const first = text.find(line);
        ASSERT_NE(first, std::string::npos) << line;
        EXPECT_NE(text.find(line, first + line.size()), std::string::npos) << line;
    }
    auto const records = test_support::parseRecords(text);
    auto const problems = state_db_test::ofFunction(records, "integrityCheck");
    EXPECT_GE(problems.size(), 2u);
    for (auto const& record : problems) {
        EXPECT_EQ(record.text.rfind("[Integrity Check] ", 0), 0u) << record.text;
        EXPECT_EQ(record.module, "data");
        EXPECT_EQ(record.level, "ERROR");
    }
    // SQLite puts this heading before the problems of the main database, once per check, which
    // makes two.
    EXPECT_EQ(state_db_test::countStartingWith(records, "[Integrity Check] *** in database main ***"), 2u);
    // Damage found by a check is logged but does not count as a queued SQLite error.
    EXPECT_EQ(takeSQLiteErrors(), 0);
}

TEST_F(Connection, AFileThatIsNoDatabaseIsDamagedAndHasNoUserVersion)
{
    // Two pages' worth of the letter n carry no SQLite header, so the content cannot be read as a
    // database.
    test_support::writeFile(file(), std::string(8192, 'n'));
    SQLiteConnection connection;
    Integrity verdict = Integrity::Sound;
    auto const records = recordsLoggedBy([&] {
        // Opening still succeeds; the trouble shows in the version, which stays at -1, and in the
        // log record about loading it.
        ASSERT_TRUE(connection.open(path()));
        verdict = connection.checkIntegrity();
    });
    EXPECT_EQ(verdict, Integrity::Damaged);
    EXPECT_EQ(connection.userVersion(), -1);
    // A fatal check, since the next lines index the first record.
    ASSERT_EQ(state_db_test::ofFunction(records, "loadUserVersion").size(), 1u);
    EXPECT_EQ(state_db_test::ofFunction(records, "loadUserVersion")[0].text, "Can not load user version");
    EXPECT_EQ(state_db_test::ofFunction(records, "loadUserVersion")[0].module, "settings");
    EXPECT_EQ(takeSQLiteErrors(), 1);
    // Neither the opening nor the check may alter a file that is not a database.
    EXPECT_EQ(test_support::fileBytes(file()), std::string(8192, 'n'));
}
