/*
 * Runs the state store on real database files in a temporary folder and compares what it reports
 * with what is on disk, read back through the sqlite3 command line or as raw bytes. Helpers first
 * build files the store must not take over: a damaged one and one of a newer version. The fixture
 * supplies the paths and the check of a fresh database, and drains the SQLite error count before
 * the test body, so the counts taken later belong to that test. Scoped blocks matter throughout:
 * closing a store, handle or transaction at a brace is often the event under test. The two-process
 * test starts the disabled test near the end as its child.
 */
#include "libcore/sqlite_settings/sqlite/sqlite_connection.h"
#include "libcore/sqlite_settings/state_storage.h"
#include "libcore/sqlite_settings/state_storage_p.h"

#include "tests/libcore/sqlite_settings/sqlite/state_db_test_helpers.h"
#include "tests/support/child_process.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

using core::StateStorage;
using state_db_test::cli;
using state_db_test::takeSQLiteErrors;
using state_db_test::trimmed;
using test_support::fileBytes;
using test_support::recordsLoggedBy;
using test_support::sqlite3Cli;
namespace fs = std::filesystem;

namespace {

// What `.schema` prints for the six tables: the statements as the store runs them, as SQLite keeps them.
std::string const expectedSchema =
    "CREATE TABLE effect_pack_table(id INT NOT NULL PRIMARY KEY,name TEXT NOT NULL,web_page_url TEXT,download_url "
    "TEXT,downloadable INT NOT NULL,category INT NOT NULL,foreign_id INT NOT NULL,metadata BLOB DEFAULT NULL);\n"
    "CREATE TABLE mark_history(foreign_id INT NOT NULL, category_type INT NOT NULL, has_created INT NOT NULL, "
    "addition_time INT NOT NULL, CONSTRAINT prim_key PRIMARY KEY (foreign_id, category_type)) WITHOUT ROWID;\n"
    "CREATE TABLE effect_info_table(hash BLOB PRIMARY KEY,name TEXT NOT NULL,path TEXT NOT NULL,authors "
    "TEXT,category_type INT NOT NULL,effect_pack_id INT NOT NULL,subcategory TEXT,creation_date INT NOT "
    "NULL,addition_time INT NOT NULL,default_thumbnail BLOB);\n"
    "CREATE TABLE albums(id INT PRIMARY KEY, name TEXT NOT NULL,creation_time INT NOT NULL);\n"
    "CREATE TABLE media_files(path TEXT PRIMARY KEY, type INT NOT NULL,album_id INT NOT NULL,addition_time INT NOT "
    "NULL, custom_name TEXT);\n"
    "CREATE TABLE meta_settings_table (key TEXT PRIMARY KEY, value BLOB);";

// A file of version 1 whose cell pointers on one leaf page are overwritten: it opens, but its integrity check
// reports problems.
void makeDamagedDatabase(fs::path const& file)
{
    // The page size is fixed so that the byte offset used below falls on a known page. 2000 rows
    // of 100 bytes make over 200,000 bytes, some 49 pages of 4096, so the eleventh page exists and
    // holds rows. Version 1 keeps the store from treating the file as a newer one.
    sqlite3Cli(file, "PRAGMA page_size=4096; CREATE TABLE filler(id INTEGER PRIMARY KEY, payload BLOB);"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000) "
                     "INSERT INTO filler SELECT i, zeroblob(100) FROM n; PRAGMA user_version=1;");
    std::string bytes = fileBytes(file);
    // Page 11 starts at byte 40960. A leaf page opens with an 8-byte header and the cell pointers
    // follow it, so 64 bytes from 40968 turn 32 two-byte pointers into 0xffff, far past the end of
    // the page. The length of the file stays the same, and the first page is left alone so that
    // the file still opens.
    bytes.replace(4096 * 10 + 8, 64, std::string(64, '\xff'));
    test_support::writeFile(file, bytes);
    // The fixture proves itself: if the overwritten bytes ever missed the pointers, the recovery
    // tests would be running on a sound file, so that case stops here with a clear message.
    auto const check = test_support::sqlite3CliResult(file, "PRAGMA integrity_check;");
    if (trimmed(check.output) == "ok")
        throw std::runtime_error("the damaged fixture passes sqlite3's integrity check");
}

// A file written by a newer program: version 3, in rollback-journal mode, with a table of its own.
void makeNewerDatabase(fs::path const& file)
{
    sqlite3Cli(file, "CREATE TABLE future(x TEXT); INSERT INTO future VALUES ('kept'), ('for later');"
                     "PRAGMA user_version=3;");
}

// Names without their path, in a set, because the order of a directory listing is unspecified and
// two listings have to compare equal. Subfolders appear by name; their contents are not listed.
std::set<std::string> folderEntries(fs::path const& folder)
{
    std::set<std::string> names;
    for (auto const& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// gtest builds a new fixture object for each test, so no test sees the files of another.
class Storage : public ::testing::Test
{
protected:
    // The returned count is dropped on purpose: errors left by an earlier test would otherwise
    // show up in this one's totals.
    void SetUp() override { takeSQLiteErrors(); }

    // A data folder that does not exist yet: the store makes it.
    fs::path folder() const { return temp_.path() / "data"; }
    // The store puts its set-aside copies beside this file and starts their names with this name,
    // so the expected backup names in the tests depend on it.
    fs::path file() const { return folder() / "state_storage"; }
    QString path() const { return QString::fromStdString(file().string()); }
    // For tests that must place a file before the first store opens, when nothing has made the
    // folder yet.
    void makeFolder() const { fs::create_directories(folder()); }

    // Reads the file from outside the store: version, WAL mode, exact schema and row count. The
    // `rows` argument is the sum over the six tables, so 1 means one row in one of them and none
    // in the others.
    void expectFreshDatabase(fs::path const& at, int rows = 0) const
    {
        EXPECT_EQ(cli(at, "PRAGMA user_version;"), "1");
        EXPECT_EQ(cli(at, "PRAGMA journal_mode;"), "wal");
        EXPECT_EQ(cli(at, ".schema"), expectedSchema);
        EXPECT_EQ(cli(at, "SELECT (SELECT count(*) FROM effect_pack_table) + (SELECT count(*) FROM mark_history) + "
                          "(SELECT count(*) FROM effect_info_table) + (SELECT count(*) FROM albums) + "
                          "(SELECT count(*) FROM media_files) + (SELECT count(*) FROM meta_settings_table);"),
                  std::to_string(rows));
    }

    test_support::TempFolder temp_;
};

} // namespace

TEST_F(Storage, AMissingFileBecomesANewDatabaseOfVersionOne)
{
    {
        // The inner scope closes the store before the command line looks at the file, so the
        // checks below see what a finished run leaves behind.
        StateStorage storage(path());
        EXPECT_EQ(storage.version(), 1);
        // The version the connection read when it opened the new, empty file.
        EXPECT_EQ(storage.userVersion(), 0);
        EXPECT_TRUE(storage.albums().isEmpty());
        EXPECT_EQ(storage.createEffectPack(QStringLiteral("first"), {}, {}, false, -1), 1);
    }
    // The single row is the effect pack created above; opening a new store adds no rows of its
    // own.
    expectFreshDatabase(file(), 1);
    EXPECT_EQ(cli(file(), "SELECT id, name FROM effect_pack_table;"), "1|first");
    EXPECT_EQ(cli(file(), "PRAGMA integrity_check;"), "ok");
    EXPECT_EQ(takeSQLiteErrors(), 0);
}

TEST_F(Storage, AnExistingFileOfVersionOneKeepsItsData)
{
    {
        // This first store is there to create the tables. It closes before the command line adds
        // rows, so the second store has to find them while opening.
        StateStorage storage(path());
        ASSERT_TRUE(storage.setMetaSetting(QStringLiteral("effects_imported"), true));
    }
    // Two albums share the name 'Trips' with ids 4 and 11, which the schema allows since only the
    // id is a key. Album names come back once each and sorted, although 'Trips' was inserted
    // before 'Family'.
    sqlite3Cli(file(), "INSERT INTO albums VALUES (4, 'Trips', 1), (9, 'Family', 2), (11, 'Trips', 3);"
                       "INSERT INTO effect_pack_table(id, name, downloadable, category, foreign_id) "
                       "VALUES (7, 'pack', 0, -1, -1);"
                       "INSERT INTO media_files VALUES ('/m/a.png', 1, 4, 5, 'named');");
    // Taken before the second store opens, so that any row it altered or dropped while opening
    // shows in the comparison further down.
    std::string const rowsBefore = cli(file(), "SELECT * FROM albums; SELECT * FROM media_files;");

    StateStorage storage(path());
    EXPECT_EQ(storage.version(), 1);
    // Here the number read on opening is already 1, whereas a file that was just created reports
    // 0.
    EXPECT_EQ(storage.userVersion(), 1);
    EXPECT_EQ(storage.getMetaSetting(QStringLiteral("effects_imported")), QVariant(true));
    // The album cache maps each name to the id of its last row.
    EXPECT_EQ(storage.albums(), QVector<QString>({"Family", "Trips"}));
    // The new id is one above the highest present: the table holds id 7, so 8 follows. In an empty
    // table the first id is 1.
    EXPECT_EQ(storage.createEffectPack(QStringLiteral("next"), {}, {}, false, -1), 8);
    EXPECT_EQ(cli(file(), ".schema"), expectedSchema); // the ALTER TABLE failed quietly
    EXPECT_EQ(cli(file(), "SELECT * FROM albums; SELECT * FROM media_files;"), rowsBefore);
    // No copy was set aside, so the file passed as sound and was used in place.
    EXPECT_EQ(folderEntries(folder()).count("state_storage-corrupted"), 0u);
    EXPECT_EQ(takeSQLiteErrors(), 0);
}

TEST_F(Storage, MetaSettingsRoundTripAndAbsentOrUnreadableOnesAreInvalid)
{
    StateStorage storage(path());
    struct Case
    {
        char const* key;
        // The cases cover different QVariant types, since the type has to survive storage too. The
        // byte array states its length of 2 because a C string would end at its leading zero byte.
        QVariant value;
    } const cases[] = {
        {"effects_imported", true},
        {"a number", 42},
        {"a text", QStringLiteral("Grüße")},
        {"bytes", QByteArray("\x00\x01", 2)},
        {"a list", QStringList{"one", "two"}},
        {"", QStringLiteral("the empty key is a key")},
    };
    // All values are written before any is read, so a key that overwrote another one would come
    // back with the wrong value.
    for (auto const& c : cases)
        ASSERT_TRUE(storage.setMetaSetting(QString::fromUtf8(c.key), c.value)) << c.key;
    for (auto const& c : cases) {
        QVariant const read = storage.getMetaSetting(QString::fromUtf8(c.key));
        // The type is compared on its own because QVariant equality converts between number types:
        // 42 coming back as a 64-bit integer would still equal the int 42.
        EXPECT_EQ(read.userType(), c.value.userType()) << c.key;
        EXPECT_EQ(read, c.value) << c.key;
    }
    EXPECT_EQ(cli(file(), "SELECT count(*) FROM meta_settings_table;"), std::to_string(std::size(cases)));

    // Writing an existing key replaces its value; the key column is the primary key, so there
    // cannot be a second row beside the old one.
    ASSERT_TRUE(storage.setMetaSetting(QStringLiteral("a number"), 43));
    EXPECT_EQ(storage.getMetaSetting(QStringLiteral("a number")), QVariant(43));

    // Three different causes give the same invalid QVariant: no row, a blob that cannot be
    // decoded, and a NULL, which the column accepts. A caller cannot tell them apart by the
    // result.
    EXPECT_FALSE(storage.getMetaSetting(QStringLiteral("never written")).isValid());
    sqlite3Cli(file(), "INSERT INTO meta_settings_table VALUES ('broken', x'ffff'), ('null', NULL);");
    EXPECT_FALSE(storage.getMetaSetting(QStringLiteral("broken")).isValid());
    EXPECT_FALSE(storage.getMetaSetting(QStringLiteral("null")).isValid());
}

TEST_F(Storage, SetVersionWritesOnlyAChange)
{
    StateStorage storage(path());
    storage.setVersion(1);
    EXPECT_EQ(cli(file(), "PRAGMA user_version;"), "1");
    storage.setVersion(4);
    EXPECT_EQ(storage.version(), 4);
    EXPECT_EQ(cli(file(), "PRAGMA user_version;"), "4");
    // The two numbers part here: version() follows setVersion() to 4, while userVersion() keeps
    // what was read on opening, 0 for a file that did not exist.
    EXPECT_EQ(storage.userVersion(), 0);
}

// How many older copies lie beside the file already: the new copy takes the first free name.
class DamagedFile : public Storage, public ::testing::WithParamInterface<int>
{
};

TEST_P(DamagedFile, IsCopiedAsideAndReplacedByANewDatabase)
{
    makeFolder();
    makeDamagedDatabase(file());
    std::string const damaged = fileBytes(file());
    // The names in the order the store tries them. With parameter 2, entries 0 and 1 are taken,
    // the copy must land in entry 2 and entry 3 must stay absent. A parameter above 2 would need a
    // longer list, since the code reads one entry past the parameter.
    std::vector<std::string> names = {"state_storage-corrupted"};
    for (int i = 1; i <= 3; ++i)
        names.push_back("state_storage-corrupted_ins_" + std::to_string(i));
    for (int i = 0; i < GetParam(); ++i)
        test_support::writeFile(folder() / names[i], "older copy " + std::to_string(i));

    std::vector<test_support::LogRecord> records;
    {
        // The store is built and destroyed inside the callback because the damage is found, and
        // logged, while it opens.
        records = recordsLoggedBy([&] {
            StateStorage storage(path());
            EXPECT_EQ(storage.version(), 1);
            EXPECT_TRUE(storage.setMetaSetting(QStringLiteral("after"), 1));
        });
    }
    // A recovery that succeeds still counts as one SQLite error, unlike the replacement of a newer
    // file, which counts none.
    EXPECT_EQ(takeSQLiteErrors(), 1);
    // The copy must match byte for byte, damage included, so that nothing that might still be
    // salvaged is lost. The older copies must keep their own text as well.
    EXPECT_EQ(fileBytes(folder() / names[GetParam()]), damaged);
    for (int i = 0; i < GetParam(); ++i)
        EXPECT_EQ(fileBytes(folder() / names[i]), "older copy " + std::to_string(i));
    EXPECT_FALSE(fs::exists(folder() / names[GetParam() + 1]));

    EXPECT_EQ(cli(file(), ".schema"), expectedSchema);
    EXPECT_EQ(cli(file(), "PRAGMA user_version;"), "1");
    // The one row is the setting written right after the recovery, which shows that the store went
    // on with the new file in the same run.
    EXPECT_EQ(cli(file(), "SELECT count(*) FROM meta_settings_table;"), "1");
    auto const problems = state_db_test::ofFunction(records, "integrityCheck");
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems[0].module, "settings");
}

// The expected copies are the plain name for 0, then `_ins_1` for 1 and `_ins_2` for 2.
INSTANTIATE_TEST_SUITE_P(OlderCopies, DamagedFile, ::testing::Values(0, 1, 2));

TEST_F(Storage, AFileOfANewerVersionIsKeptAsItWasAndANewOneTakesItsPlace)
{
    makeFolder();
    // This occupies the plain backup name, so the new copy has to move on to the one ending in
    // `_ins_1`. The 3 in the name is the version of the file being set aside.
    test_support::writeFile(folder() / "state_storage-ver_3_ff", "an earlier newer file");
    makeNewerDatabase(file());
    std::string const newer = fileBytes(file());
    {
        StateStorage storage(path());
        EXPECT_EQ(storage.version(), 1);
    }
    fs::path const copy = folder() / "state_storage-ver_3_ff_ins_1";
    // Compared before the command line opens the copy, so that nothing but the store can have
    // touched these bytes.
    EXPECT_EQ(fileBytes(copy), newer);
    EXPECT_EQ(fileBytes(folder() / "state_storage-ver_3_ff"), "an earlier newer file");
    // Three statements give three lines: version 3, journal mode `delete`, and both rows. The mode
    // shows that the file was not switched to WAL before it was copied.
    EXPECT_EQ(cli(copy, "PRAGMA user_version; PRAGMA journal_mode; SELECT group_concat(x) FROM future;"),
              "3\ndelete\nkept,for later");
    expectFreshDatabase(file());
    EXPECT_EQ(takeSQLiteErrors(), 0);
}

// One way to make the store set a file aside, together with the backup name it will look for.
struct NoCopyCase
{
    // Becomes the suffix of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    char const* name;
    // A plain function pointer, which is why the lambdas in the instantiation below capture
    // nothing.
    void (*make)(fs::path const&);
    char const* backupBase;
};

class NoCopy : public Storage, public ::testing::WithParamInterface<NoCopyCase>
{
};

// Every backup name is taken (by folders, which a copy cannot replace): nothing is deleted, the user hears of
// it, and this run goes on without the database.
TEST_P(NoCopy, KeepsTheFileUntouchedAndLeavesTheStoreClosed)
{
    makeFolder();
    GetParam().make(file());
    std::string const original = fileBytes(file());
    std::string const base = GetParam().backupBase;
    // Takes 129 names: the plain one and `_ins_1` to `_ins_128`. One name fewer would leave the
    // store a free place and the file would be replaced after all.
    for (int i = 0; i <= 128; ++i) {
        fs::path const taken = folder() / (i == 0 ? base : base + "_ins_" + std::to_string(i));
        // With a file inside, the folder cannot be removed by a plain delete either, so the name
        // stays taken.
        fs::create_directory(taken);
        test_support::writeFile(taken / "inside", "x");
    }
    // Listed before the store opens: the 129 folders and the database itself. Equality afterwards
    // shows that no backup, journal or WAL file was left and that nothing was removed.
    std::set<std::string> const before = folderEntries(folder());
    {
        StateStorage storage(path());
        // This is how a closed store looks to its callers: version -1, writes refused, settings
        // invalid and -1 in place of a new id. None of the calls throws.
        EXPECT_EQ(storage.version(), -1);
        EXPECT_FALSE(storage.setMetaSetting(QStringLiteral("key"), 1));
        EXPECT_FALSE(storage.getMetaSetting(QStringLiteral("key")).isValid());
        EXPECT_EQ(storage.createEffectPack(QStringLiteral("p"), {}, {}, false, -1), -1);
    }
    // One error in both cases, although a newer file counts none when its copy succeeds.
    EXPECT_EQ(takeSQLiteErrors(), 1);
    EXPECT_EQ(fileBytes(file()), original);
    EXPECT_EQ(folderEntries(folder()), before);
}

INSTANTIATE_TEST_SUITE_P(Recovery, NoCopy,
                         ::testing::Values(NoCopyCase{"damaged", [](fs::path const& f) { makeDamagedDatabase(f); },
                                                      "state_storage-corrupted"},
                                           NoCopyCase{"newer", [](fs::path const& f) { makeNewerDatabase(f); },
                                                      "state_storage-ver_3_ff"}),
                         [](auto const& info) { return std::string(info.param.name); });

// Another connection holds an exclusive lock for longer than the busy policy waits: the check cannot run, and
// that says nothing about the file, which stays as it is.
TEST_F(Storage, AnIntegrityCheckThatCannotRunKeepsTheFile)
{
    makeFolder();
    // Version 1 is enough to bring the store to its integrity check; the table is a foreign one
    // whose rows show at the end that the file was kept.
    sqlite3Cli(file(), "CREATE TABLE kept(x); INSERT INTO kept VALUES (1), (2); PRAGMA user_version=1;");
    std::string const original = fileBytes(file());
    core::sqlite::SQLiteConnection holder;
    ASSERT_TRUE(holder.open(path()));
    // The file is still in rollback-journal mode, where an exclusive lock keeps out readers as
    // well. In WAL mode others could read on and the check would run.
    ASSERT_TRUE(holder.executeSQL("BEGIN EXCLUSIVE;"));

    auto const records = recordsLoggedBy([&] {
        StateStorage storage(path());
        EXPECT_NE(storage.version(), 1);
    });
    // The lock has to go before the command line can read the table, and the connection closes
    // before the folder is listed so that no side file of its own is counted.
    ASSERT_TRUE(holder.endTransaction());
    holder.close();

    EXPECT_EQ(fileBytes(file()), original);
    // Neither a copy nor a replacement appeared: a busy file must not be mistaken for a damaged
    // one.
    EXPECT_EQ(folderEntries(folder()), std::set<std::string>{"state_storage"});
    EXPECT_EQ(state_db_test::countStartingWith(records, "The integrity check of "), 1u);
    EXPECT_EQ(takeSQLiteErrors(), 1); // the connection's report of the busy file
    EXPECT_EQ(cli(file(), "SELECT count(*) FROM kept;"), "2");
}

TEST_F(Storage, ResetIsRefusedWhileHandlesLiveAndStartsAfreshAfterwards)
{
    makeFolder();
    {
        StateStorage storage(path());
    }
    // Added while no store is open, so the next one loads the album on opening and the test can
    // later see whether a reset clears it.
    sqlite3Cli(file(), "INSERT INTO albums VALUES (1, 'Trips', 1);");
    StateStorage storage(path());
    ASSERT_TRUE(storage.setMetaSetting(QStringLiteral("effects_imported"), true));
    ASSERT_EQ(storage.albums(), QVector<QString>{"Trips"});

    {
        // The handle is kept in a named variable so that it lives to the closing brace; an unnamed
        // result would be destroyed at once and the reset would no longer meet a live handle.
        auto const writer = storage.prepareAlbumAdder();
        EXPECT_FALSE(storage.reset());
    }
    {
        // A handle that just reads blocks the reset as well.
        auto const query = storage.allEffects();
        EXPECT_FALSE(storage.reset());
    }
    // The refused resets must have changed nothing, neither the rows in the file nor the album
    // list.
    EXPECT_EQ(storage.getMetaSetting(QStringLiteral("effects_imported")), QVariant(true));
    EXPECT_EQ(storage.albums(), QVector<QString>{"Trips"});

    EXPECT_TRUE(storage.reset());
    EXPECT_EQ(storage.version(), 1);
    EXPECT_FALSE(storage.getMetaSetting(QStringLiteral("effects_imported")).isValid());
    EXPECT_TRUE(storage.albums().isEmpty());
    ASSERT_TRUE(storage.setMetaSetting(QStringLiteral("after reset"), 2));
    // Exactly one row, so the setting from before the reset is gone from the file and not merely
    // hidden from the store.
    EXPECT_EQ(cli(file(), "SELECT count(*) FROM meta_settings_table;"), "1");
    EXPECT_EQ(cli(file(), ".schema"), expectedSchema);
    EXPECT_EQ(takeSQLiteErrors(), 0);
}

// The transaction object on a connection of the test's own. A deferred foreign key makes the commit fail: the
// transaction must not stay open with its writes neither committed nor undone.
TEST_F(Storage, ATransactionWhoseCommitFailsIsRolledBack)
{
    makeFolder();
    auto const connection = std::make_shared<core::sqlite::SQLiteConnection>();
    ASSERT_TRUE(connection->open(path()));
    ASSERT_TRUE(connection->executeSQL("PRAGMA foreign_keys = ON;"));
    // A deferred key is checked at COMMIT and not at INSERT. The insert of 7 without a parent
    // therefore succeeds, and it is the commit that fails.
    ASSERT_TRUE(connection->executeSQL("CREATE TABLE parent(id INTEGER PRIMARY KEY);"
                                       "CREATE TABLE child(parent_id INT REFERENCES parent(id) "
                                       "DEFERRABLE INITIALLY DEFERRED);"));
    auto const records = recordsLoggedBy([&] {
        // The commit happens when this object is destroyed at the end of the callback, so its
        // message is still recorded.
        core::StateStorageTransaction transaction(connection);
        ASSERT_TRUE(connection->executeSQL("INSERT INTO child VALUES (7);"));
    });
    EXPECT_EQ(state_db_test::countStartingWith(records, "Can not commit the write transaction; its writes are "
                                                        "rolled back"),
              1u);
    EXPECT_EQ(cli(file(), "SELECT count(*) FROM child;"), "0");
    // The connection is out of the transaction: a new one begins, and a sound write commits.
    {
        core::StateStorageTransaction transaction(connection);
        ASSERT_TRUE(connection->executeSQL("INSERT INTO parent VALUES (7); INSERT INTO child VALUES (7);"));
    }
    EXPECT_EQ(cli(file(), "SELECT count(*) FROM child;"), "1");

    // A transaction object whose BEGIN failed leaves the transaction that was open alone.
    ASSERT_TRUE(connection->beginTransaction());
    // Parent 8 is written inside the transaction opened by hand, which the object below finds
    // already open; SQLite does not nest BEGIN.
    ASSERT_TRUE(connection->executeSQL("INSERT INTO parent VALUES (8);"));
    {
        core::StateStorageTransaction late(connection);
    }
    // Other connections still see parent 7 alone. Had the late object committed, this would read
    // 2; had it rolled back, the final count would stay at 1.
    EXPECT_EQ(cli(file(), "SELECT count(*) FROM parent;"), "1");
    ASSERT_TRUE(connection->endTransaction());
    EXPECT_EQ(cli(file(), "SELECT count(*) FROM parent;"), "2");
}

// Two processes on one file: what one writes while its shared transaction is open reaches the other only when
// the transaction ends.
TEST_F(Storage, AnotherProcessSeesWritesOnlyWhenTheTransactionEnds)
{
    {
        // Creates the tables beforehand, so that the query made while the child holds its
        // transaction finds an empty table and not a missing one.
        StateStorage storage(path());
    }
    QProcess child;
    // The child learns which file to open from the environment variable named here.
    test_support::startChild(child, "HoldsTheSharedTransaction", {{QStringLiteral("VZ_STATE_FILE"), path()}});
    ASSERT_TRUE(child.waitForStarted(5000));
    QByteArray output;
    // Output may arrive in pieces, so it is gathered until the whole line is there. The loop gives
    // up after 10 seconds without new output, and the assertion then shows what did arrive.
    while (!output.contains("held\n") && child.waitForReadyRead(10000))
        output += child.readAll();
    ASSERT_TRUE(output.contains("held\n")) << output.toStdString();

    // The child has written its row but not committed it. WAL lets this reader in regardless and
    // shows it the last committed state.
    EXPECT_EQ(test_support::sqliteQuery(path(), "SELECT count(*) FROM meta_settings_table;"), QStringLiteral("0"));

    // Lets the child leave its scope and so end its transaction; until this line arrives it stays
    // blocked.
    child.write("go\n");
    test_support::expectChildPassed(child, "HoldsTheSharedTransaction");
    EXPECT_EQ(test_support::sqliteQuery(path(), "SELECT key FROM meta_settings_table;"),
              QStringLiteral("written inside"));
    StateStorage other(path());
    EXPECT_EQ(other.getMetaSetting(QStringLiteral("written inside")), QVariant(7));
}

// The prefix keeps gtest from running this in an ordinary pass; the parent test starts it by name
// and talks to it over standard input and output.
TEST(Child, DISABLED_HoldsTheSharedTransaction)
{
    StateStorage storage(QString::fromLocal8Bit(std::getenv("VZ_STATE_FILE")));
    ASSERT_EQ(storage.version(), 1);
    {
        // The handle keeps the shared transaction open to the end of the block, and the setting
        // written next joins that transaction.
        auto const writer = storage.prepareAlbumAdder();
        ASSERT_TRUE(writer);
        ASSERT_TRUE(storage.setMetaSetting(QStringLiteral("written inside"), 7));
        // std::endl also flushes. Without that the line could stay in the buffer of the pipe while
        // both processes wait for each other.
        std::cout << "held" << std::endl;
        std::string line;
        std::getline(std::cin, line);
        ASSERT_EQ(line, "go");
    }
}

VZ_USE_TEST_MAIN(core_application);
