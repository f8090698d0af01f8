#include "libcore/data_storing/app_settings.h"

#include "tests/libcore/data_storing/store_fixture.h"

#include <QVariant>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <set>
#include <string>

using test_support::fileBytes;
using test_support::sqlite3Cli;
using test_support::StoreTest;
using test_support::writeFile;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace fs = std::filesystem;

namespace {

class Recovery : public StoreTest
{
protected:
    std::set<std::string> filesInFolder() const
    {
        std::set<std::string> names;
        for (auto const& entry : fs::directory_iterator(folder()))
            names.insert(entry.path().filename().string());
        return names;
    }
    fs::path sibling(std::string const& suffix) const { return fs::path(file().string() + suffix); }

    // The file holds an empty store: only the root, at the current version.
    void expectFreshStore() const
    {
        EXPECT_EQ(sql("PRAGMA user_version; PRAGMA journal_mode; SELECT * FROM object; SELECT count(*) FROM value;"),
                  "2\nwal\n0|root|0|0\n0\n");
    }

    // A store whose opening failed: nothing can be read or written.
    static void expectClosed(core::data_storing::AppSettings& store)
    {
        EXPECT_EQ(store.createObject(), -1);
        QVariant value("untouched");
        EXPECT_FALSE(store.getValue(0, "x", value));
        EXPECT_FALSE(store.setValue(0, "x", 1));
        EXPECT_THAT(store.getChildren(0), IsEmpty());
    }

    void makeDamagedFile(std::string const& kind) const
    {
        if (kind == "not a database") {
            writeFile(file(), std::string(3000, 'x'));
        } else if (kind == "index out of step") {
            sqlite3Cli(file(), "CREATE TABLE t(a, b); CREATE INDEX ti ON t(a); INSERT INTO t VALUES(1, 'x');"
                               "PRAGMA writable_schema = on;"
                               "UPDATE sqlite_master SET sql = 'CREATE INDEX ti ON t(b)' WHERE name = 'ti';");
        } else if (kind == "cut short") {
            sqlite3Cli(file(), "CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT);"
                               "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000) "
                               "INSERT INTO t SELECT x, hex(randomblob(40)) FROM c;");
            fs::resize_file(file(), fs::file_size(file()) / 2);
        }
    }
};

} // namespace

TEST_F(Recovery, ADamagedFileIsSetAsideAndAnEmptyStoreTakesItsPlace)
{
    struct Case
    {
        char const* kind;
        bool nameTaken; // an earlier damaged file already holds path + "-corrupted"
    } const cases[] = {
        {"not a database", false},
        {"index out of step", false},
        {"cut short", true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.kind);
        fs::remove_all(folder());
        fs::create_directory(folder());
        makeDamagedFile(c.kind);
        if (c.nameTaken)
            writeFile(sibling("-corrupted"), "an earlier one");
        std::string const damaged = fileBytes(file());

        openStore().reset();

        fs::path const aside = sibling(c.nameTaken ? "-corrupted_ins_1" : "-corrupted");
        EXPECT_EQ(fileBytes(aside), damaged);
        if (c.nameTaken) {
            EXPECT_EQ(fileBytes(sibling("-corrupted")), "an earlier one");
        }
        expectFreshStore();
    }
    auto const all = records();
    EXPECT_EQ(test_support::countText(all, "File corrupted"), std::size(cases));
    EXPECT_THAT(errorReports(all), IsEmpty()) << "a recovered store has nothing to report";
}

// A newer program still running on the file keeps its latest commits in the "-wal" beside it. The file is set
// aside with its companions, so that the copy holds those commits and the new store starts from nothing.
TEST_F(Recovery, AFileSetAsideTakesItsLogCompanionsAlong)
{
    sqlite3* newer = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &newer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(newer,
                           "PRAGMA journal_mode = wal; PRAGMA wal_autocheckpoint = 0; CREATE TABLE newer(x);"
                           "INSERT INTO newer VALUES('only in the log'); PRAGMA user_version = 5;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    openStore().reset();

    EXPECT_EQ(filesInFolder(), (std::set<std::string>{"settings", "settings-from_future_5",
                                                      "settings-from_future_5-shm", "settings-from_future_5-wal"}));
    EXPECT_EQ(sqlite3Cli(sibling("-from_future_5"), "PRAGMA user_version; SELECT x FROM newer;"),
              "5\nonly in the log\n");
    expectFreshStore();
    sqlite3_close(newer);
}

// With every name taken the damaged file is the only copy there is: it stays, untouched, and the store does not
// open.
TEST_F(Recovery, ADamagedFileThatCannotBeSetAsideIsKept)
{
    makeDamagedFile("index out of step");
    writeFile(sibling("-corrupted"), "taken");
    for (int n = 1; n <= 128; ++n)
        writeFile(sibling("-corrupted_ins_" + std::to_string(n)), "taken");
    std::string const damaged = fileBytes(file());
    {
        auto store = openStore();
        expectClosed(*store);
    }
    EXPECT_EQ(fileBytes(file()), damaged);
    EXPECT_FALSE(fs::exists(sibling("-wal")));

    auto const all = records();
    EXPECT_TRUE(hasRecord(all, "WARNING", "Failure mark file as corrupted"));
    EXPECT_FALSE(hasRecord(all, "ERROR", "Failure remove corrupted DB file"));
    EXPECT_THAT(errorReports(all), ElementsAre("Error message: Connection is not open!"));
}

TEST_F(Recovery, AFileOfANewerVersionIsSetAsideUntouched)
{
    for (bool const nameTaken : {false, true}) {
        SCOPED_TRACE(nameTaken);
        fs::remove_all(folder());
        fs::create_directory(folder());
        sqlite3Cli(file(), "CREATE TABLE newer(x); INSERT INTO newer VALUES('written by version 5');"
                           "PRAGMA user_version = 5;");
        if (nameTaken)
            writeFile(sibling("-from_future_5"), "an earlier one");
        std::string const original = fileBytes(file());

        openStore().reset();

        fs::path const aside = sibling(nameTaken ? "-from_future_5_ins_1" : "-from_future_5");
        EXPECT_EQ(fileBytes(aside), original);
        EXPECT_EQ(sqlite3Cli(aside, "PRAGMA user_version; SELECT x FROM newer;"), "5\nwritten by version 5\n");
        expectFreshStore();
    }
    auto const all = records();
    EXPECT_EQ(test_support::countText(all, "User version from future: 5"), 2u);
    EXPECT_THAT(errorReports(all), IsEmpty());
}

// A newer program's file that cannot be renamed is left to that program: not opened, not downgraded, not changed.
TEST_F(Recovery, ANewerFileThatCannotBeSetAsideIsNotDowngraded)
{
    sqlite3Cli(file(), "CREATE TABLE newer(x); INSERT INTO newer VALUES(1); PRAGMA user_version = 7;");
    writeFile(sibling("-from_future_7"), "taken");
    for (int n = 1; n <= 128; ++n)
        writeFile(sibling("-from_future_7_ins_" + std::to_string(n)), "taken");
    std::string const original = fileBytes(file());
    {
        auto store = openStore();
        expectClosed(*store);
    }
    EXPECT_EQ(fileBytes(file()), original);
    EXPECT_EQ(sql("PRAGMA user_version; SELECT name FROM sqlite_master;"), "7\nnewer\n");

    auto const all = records();
    EXPECT_TRUE(hasRecord(all, "ERROR", "Failure mark file as from future"));
    EXPECT_THAT(errorReports(all), ElementsAre("Error message: Connection is not open!"));
}

// A file of the older schema is copied to "-backup" (a stale backup is replaced by the new copy) and then
// converted in place: the old tree in the current tables, the old tables gone, the current version.
TEST_F(Recovery, AFileOfTheOlderSchemaIsBackedUpAndConverted)
{
    // The root links object 1 as its single child "video" (kind 2, QVariant int 1); 1 holds "fps" = QVariant int 30.
    sqlite3Cli(file(), "CREATE TABLE hierarchy_table(object_id INTEGER, parent_id INTEGER);"
                       "CREATE TABLE value_table(object_id INTEGER, field_name TEXT, value BLOB, content_type INTEGER);"
                       "INSERT INTO hierarchy_table VALUES(1, 0);"
                       "INSERT INTO value_table VALUES(0, 'video', x'000000020000000001', 2);"
                       "INSERT INTO value_table VALUES(1, 'fps', x'00000002000000001E', 0);"
                       "PRAGMA user_version = 1;");
    writeFile(sibling("-backup"), "stale backup");
    std::string const original = fileBytes(file());
    {
        auto store = openStore();
        QVector<int> const video = store->getObjectsID(0, "video");
        ASSERT_EQ(video.size(), 1);
        QVariant fps;
        EXPECT_TRUE(store->getValue(video[0], "fps", fps));
        EXPECT_EQ(fps, QVariant(30));
    }
    EXPECT_EQ(fileBytes(sibling("-backup")), original);
    EXPECT_EQ(sql("PRAGMA user_version; SELECT name FROM sqlite_master WHERE name LIKE '%_table';"
                  "SELECT count(*) FROM object;"),
              "2\n2\n");
    EXPECT_EQ(filesInFolder(), (std::set<std::string>{"settings", "settings-backup"}));

    auto const all = records();
    EXPECT_TRUE(hasRecord(all, "TRACE", "Version: 1 making copy of DB file"));
    EXPECT_TRUE(hasRecord(all, "TRACE", "Backup file path: " + sibling("-backup").string()));
    EXPECT_TRUE(hasRecord(all, "TRACE", "Made copy of DB file"));
    EXPECT_TRUE(hasRecord(all, "INFO", "Started import from version: 1"));
    EXPECT_TRUE(hasRecord(all, "INFO", "Import finished"));
    EXPECT_THAT(errorReports(all), IsEmpty());
}

TEST_F(Recovery, OtherVersionsOpenInPlace)
{
    for (int const version : {0, -3}) {
        SCOPED_TRACE(version);
        fs::remove_all(folder());
        fs::create_directory(folder());
        sqlite3Cli(file(), "CREATE TABLE other(x); INSERT INTO other VALUES('kept'); PRAGMA user_version = " +
                               std::to_string(version) + ";");
        openStore().reset();
        EXPECT_EQ(sql("PRAGMA user_version; SELECT x FROM other; SELECT * FROM object;"), "2\nkept\n0|root|0|0\n");
        EXPECT_EQ(filesInFolder(), std::set<std::string>{"settings"});
    }
}

// A file locked by another program cannot be checked; that is no verdict on it. It is kept as it is, the store
// does not open this time, and it opens with every value once the lock is gone.
TEST_F(Recovery, AFileThatCannotBeCheckedIsNotTakenForDamaged)
{
    int object = -1;
    {
        auto store = openStore();
        object = store->createAndAppendObject(0, "video");
        ASSERT_TRUE(store->setValue(object, "fps", 25));
    }
    sql("PRAGMA journal_mode = delete;");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        auto store = openStore();
        expectClosed(*store);
    }
    ASSERT_EQ(sqlite3_exec(holder, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(holder);
    EXPECT_EQ(filesInFolder(), std::set<std::string>{"settings"});

    auto store = openStore();
    QVariant value;
    EXPECT_TRUE(store->getValue(object, "fps", value));
    EXPECT_EQ(value, QVariant(25));
    store.reset();

    auto const all = records();
    EXPECT_FALSE(hasRecord(all, "WARNING", "File corrupted"));
    EXPECT_TRUE(hasRecord(all, "WARNING", "Integrity check gave no verdict, code: 5"));
    EXPECT_THAT(errorReports(all), ElementsAre("Error message: database is locked"));
}
