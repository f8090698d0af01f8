/*
 * Runs a StateStorage on a file in a temporary folder and checks results from two sides: what the
 * store itself returns, and what the sqlite3 tool reads from the same file. Where a test needs
 * foreign rows or a refused write, a first store creates the tables and is closed, the tool
 * changes the file, and only then is the store under test opened. Scopes matter throughout: writes
 * made while an adder lives become visible to the tool only when that adder is destroyed.
 * Reopening the file shows whether the cached album list and the table agree.
 */
#include "libcore/sqlite_settings/state_storage.h"

#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using core::FileItem;
using core::StateStorage;
using test_support::sqlite3Cli;
using test_support::sqliteQuery;

namespace {

// Builds the expected album list in the type that albums() is compared with, so one EXPECT_EQ
// checks names, order and count together.
QVector<QString> names(std::initializer_list<char const*> list)
{
    QVector<QString> result;
    for (char const* name : list)
        result.append(QString::fromUtf8(name));
    return result;
}

// Drains the query: next() has to be called before the first value(), and a query can be read only
// once this way. The pointer is dereferenced unchecked, so callers that ask for an unknown album
// also rely on getting an empty query rather than a null one.
std::vector<FileItem> readAll(std::shared_ptr<core::IQuery<FileItem>> const& query)
{
    std::vector<FileItem> items;
    while (query->next())
        items.push_back(query->value());
    return items;
}

class AlbumsTest : public ::testing::Test
{
protected:
    // The file name is repeated in prepare() and in the cleanup of the rename test; all three must
    // stay the same or the tool and the store would work on different files.
    QString path() const { return QString::fromStdString((temp_.path() / "state_storage").string()); }

    // Each call builds a new store that the caller owns. Used as a temporary, as in
    // `open()->albums()`, it is closed again at the end of that statement.
    std::unique_ptr<StateStorage> open() const { return std::make_unique<StateStorage>(path()); }

    // What the sqlite3 tool reads from the file, rows on lines and columns separated by "|".
    std::string query(char const* sql) const { return sqliteQuery(path(), QString::fromUtf8(sql)).toStdString(); }

    // Lets the tool change the file before the store opens it, for failures the store cannot provoke itself.
    void prepare(char const* sql) const { sqlite3Cli(temp_.path() / "state_storage", sql); }

    // The store is closed when this returns, so the tool can alter the file while no store holds
    // it open.
    void prepareSchema() const
    {
        // The store's own tables, so that a fixture can add triggers to them before the first start.
        auto const storage = open();
    }

    // GoogleTest builds a new fixture for each test, so each test starts in its own folder. Stores
    // are locals of the test bodies and are gone before this member removes the folder.
    test_support::TempFolder temp_;
};

// Ids belong to the row, not to the name or the session: a rename keeps the id, and a reopened
// store goes on counting where the file ends.
TEST_F(AlbumsTest, AlbumsGetIncreasingIdsAndKeepThemAcrossRestarts)
{
    // Taken before the store opens and again after it closes, so both creation times must lie
    // between the two readings. The comparisons include equality because an add may fall in the
    // same millisecond.
    qint64 const before = QDateTime::currentMSecsSinceEpoch();
    {
        auto storage = open();
        EXPECT_TRUE(storage->addAlbum(QStringLiteral("Trips")));
        EXPECT_TRUE(storage->addAlbum(QStringLiteral("Family")));
        // By id, not by name.
        EXPECT_EQ(storage->albums(), names({"Trips", "Family"}));

        EXPECT_TRUE(storage->tryRenameAlbum(QStringLiteral("Trips"), QStringLiteral("Holidays")));
        EXPECT_EQ(storage->albums(), names({"Holidays", "Family"}));
    }
    qint64 const after = QDateTime::currentMSecsSinceEpoch();

    // Holidays is still under id 1, so the rename changed the row in place and did not add a new
    // one.
    EXPECT_EQ(query("SELECT id, name FROM albums ORDER BY id;"), "1|Holidays\n2|Family");
    // Milliseconds, taken when each album was added.
    EXPECT_GE(std::stoll(query("SELECT MIN(creation_time) FROM albums;")), before);
    // The smallest time is held against the start and the largest against the end, which together
    // bounds every row.
    EXPECT_LE(std::stoll(query("SELECT MAX(creation_time) FROM albums;")), after);
    // typeof reports how the value itself is stored, which the printed digits of the other queries
    // cannot show.
    EXPECT_EQ(query("SELECT typeof(id), typeof(creation_time) FROM albums WHERE id = 1;"), "integer|integer");

    auto storage = open();
    EXPECT_EQ(storage->albums(), names({"Holidays", "Family"}));
    // Two albums are in the file, with ids 1 and 2, so the reopened store must hand out 3;
    // starting again at 1 would collide with Holidays.
    EXPECT_TRUE(storage->addAlbum(QStringLiteral("Work")));
    EXPECT_EQ(query("SELECT id FROM albums WHERE name = 'Work';"), "3");
}

// Renames on a database holding Trips (id 1) and Family (id 2).
struct RenameCase
{
    char const* oldName;
    char const* newName;
    // What tryRenameAlbum must return; when false, the album list must equal the starting one.
    bool result;
    std::vector<char const*> albums; // in id order, in the cache and in the table alike
};

// Each case is checked three times: in the living store's list, in the table after closing, and in
// the list of a newly opened store.
TEST_F(AlbumsTest, RenameKeepsNamesUniqueAndCacheInStepWithTable)
{
    // Renaming an album to its own name succeeds, so an album must not count as its own rival. A
    // change of letter case alone is a real rename and has to reach the table.
    RenameCase const cases[] = {
        {"Trips", "Holidays", true, {"Holidays", "Family"}},
        {"Trips", "Trips", true, {"Trips", "Family"}},
        // Taking another album's name would hide that album (and its files) behind the renamed one.
        {"Trips", "Family", false, {"Trips", "Family"}},
        {"Family", "Trips", false, {"Trips", "Family"}},
        {"Nowhere", "Holidays", false, {"Trips", "Family"}},
        {"Family", "family", true, {"Trips", "family"}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.oldName) + " -> " + c.newName);
        // The previous round deleted the database, so each round starts empty and the two albums
        // get ids 1 and 2 again.
        auto storage = open();
        ASSERT_TRUE(storage->addAlbum(QStringLiteral("Trips")));
        ASSERT_TRUE(storage->addAlbum(QStringLiteral("Family")));

        EXPECT_EQ(storage->tryRenameAlbum(QString::fromUtf8(c.oldName), QString::fromUtf8(c.newName)), c.result);

        QVector<QString> expected;
        std::string rows;
        // Derives both expectations from one list. For {"Holidays", "Family"} the rows become
        // "1|Holidays\n2|Family"; i + 1 is the id because the ids are dense and start at 1.
        for (std::size_t i = 0; i < c.albums.size(); ++i) {
            expected.append(QString::fromUtf8(c.albums[i]));
            rows += (i ? "\n" : "") + std::to_string(i + 1) + "|" + c.albums[i];
        }
        EXPECT_EQ(storage->albums(), expected);
        // Closes the store so that the next two checks see only what reached the file.
        storage = nullptr;
        EXPECT_EQ(query("SELECT id, name FROM albums ORDER BY id;"), rows);
        EXPECT_EQ(open()->albums(), expected);

        // SQLite may keep a write-ahead log and a shared-memory file beside the database, and
        // these must not survive into the next round. Removing a file that does not exist is no
        // error for std::filesystem::remove.
        for (char const* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(temp_.path() / (std::string("state_storage") + suffix));
    }
}

// True means that the album is there, not that it is new: the second add succeeds but leaves one
// entry and one row.
TEST_F(AlbumsTest, AddingAPresentNameAddsNothing)
{
    auto storage = open();
    ASSERT_TRUE(storage->addAlbum(QStringLiteral("Trips")));
    EXPECT_TRUE(storage->addAlbum(QStringLiteral("Trips")));
    EXPECT_EQ(storage->albums(), names({"Trips"}));
    EXPECT_EQ(query("SELECT id, name FROM albums;"), "1|Trips");
}

// An insert refused by the database must leave no trace in the cached list either, or files could
// be added to an album that has no row.
TEST_F(AlbumsTest, AFailedInsertIsReportedAndLeavesNoAlbum)
{
    prepareSchema();
    // The WHEN clause limits the refusal to one name, so the same store can show failing and
    // working adds side by side. ABORT undoes the failing statement but leaves an enclosing
    // transaction open.
    prepare("CREATE TRIGGER refuse_album BEFORE INSERT ON albums WHEN NEW.name = 'Broken' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END;");

    {
        auto storage = open();
        ASSERT_TRUE(storage->addAlbum(QStringLiteral("Trips")));
        EXPECT_FALSE(storage->addAlbum(QStringLiteral("Broken")));
        EXPECT_EQ(storage->albums(), names({"Trips"}));
        // With no such album, asking for a file adder gives a null pointer and the single-file
        // call returns false.
        EXPECT_FALSE(storage->prepareFileAdder(QStringLiteral("Broken")));
        EXPECT_FALSE(storage->addFile(QStringLiteral("Broken"), QStringLiteral("/media/a.jpg"), 1));

        // The failed album's id is still free.
        ASSERT_TRUE(storage->addAlbum(QStringLiteral("Next")));
        EXPECT_EQ(storage->albums(), names({"Trips", "Next"}));

        // One adder for several names: a refused one does not spoil the statement for the next.
        auto adder = storage->prepareAlbumAdder();
        // This refusal takes no id either: Trips has 1, Next has 2, and Later gets 3 in the check
        // below.
        EXPECT_FALSE(adder->add(QStringLiteral("Broken")));
        EXPECT_TRUE(adder->add(QStringLiteral("Later")));
    }
    // Read after the block because the adder's rows are visible to the tool only once it is gone.
    // It is declared after the store and therefore destroyed before it.
    EXPECT_EQ(query("SELECT id, name FROM albums ORDER BY id;"), "1|Trips\n2|Next\n3|Later");
    EXPECT_EQ(query("SELECT COUNT(*) FROM media_files;"), "0");
    EXPECT_EQ(open()->albums(), names({"Trips", "Next", "Later"}));
}

TEST_F(AlbumsTest, AFailedRenameChangesNothing)
{
    prepareSchema();
    // Without a WHEN clause this refuses every update of an album row, while inserts still pass
    // and the test can add Trips.
    prepare("CREATE TRIGGER refuse_rename BEFORE UPDATE ON albums BEGIN SELECT RAISE(ABORT, 'refused'); END;");

    auto storage = open();
    ASSERT_TRUE(storage->addAlbum(QStringLiteral("Trips")));
    EXPECT_FALSE(storage->tryRenameAlbum(QStringLiteral("Trips"), QStringLiteral("Holidays")));
    EXPECT_EQ(storage->albums(), names({"Trips"}));
    // The old name must still lead to the album after the refused rename, both for adding a file
    // and for listing it.
    EXPECT_TRUE(storage->addFile(QStringLiteral("Trips"), QStringLiteral("/media/a.jpg"), 1));
    EXPECT_EQ(readAll(storage->allFilesOfAlbum(QStringLiteral("Trips"))).size(), 1u);
    storage = nullptr;
    EXPECT_EQ(query("SELECT name FROM albums;"), "Trips");
}

TEST_F(AlbumsTest, FilesCarryTypeCustomNameAndAlbum)
{
    qint64 const before = QDateTime::currentMSecsSinceEpoch();
    auto storage = open();
    ASSERT_TRUE(storage->addAlbum(QStringLiteral("Trips")));
    ASSERT_TRUE(storage->addAlbum(QStringLiteral("Family")));
    {
        // One adder for a batch: the statement is reused with new values each time.
        auto adder = storage->prepareFileAdder(QStringLiteral("Trips"));
        // An unknown album would give a null adder, so the test stops here instead of
        // dereferencing it.
        ASSERT_TRUE(adder);
        EXPECT_TRUE(adder->add(QStringLiteral("/media/beach.jpg"), 1));
        EXPECT_TRUE(adder->add(QStringLiteral("/media/Ünïcödé clip.mp4"), 2));
    }
    EXPECT_TRUE(storage->addFile(QStringLiteral("Family"), QStringLiteral("/media/cake.png"), 3));
    qint64 const after = QDateTime::currentMSecsSinceEpoch();

    // Sorted by bytes, beach comes before cake, and the name with Ü comes last because its UTF-8
    // form starts above the ASCII letters. The final column is 1 for each row: a new file has NULL
    // as its custom name.
    EXPECT_EQ(query("SELECT path, type, album_id, custom_name IS NULL FROM media_files ORDER BY path;"),
              "/media/beach.jpg|1|1|1\n/media/cake.png|3|2|1\n/media/Ünïcödé clip.mp4|2|1|1");
    qint64 const first = std::stoll(query("SELECT MIN(addition_time) FROM media_files;"));
    qint64 const last = std::stoll(query("SELECT MAX(addition_time) FROM media_files;"));
    EXPECT_GE(first, before);
    EXPECT_LE(last, after);

    EXPECT_TRUE(
        storage->tryRenameFile(QStringLiteral("Trips"), QStringLiteral("/media/beach.jpg"), QStringLiteral("Sunset")));
    auto const trips = readAll(storage->allFilesOfAlbum(QStringLiteral("Trips")));
    ASSERT_EQ(trips.size(), 2u);
    // The order of the query is not part of the check, so items are told apart by path.
    for (auto const& item : trips) {
        if (item.path == QStringLiteral("/media/beach.jpg")) {
            EXPECT_EQ(item.type, 1);
            EXPECT_EQ(item.customName, QStringLiteral("Sunset"));
        } else {
            EXPECT_EQ(item.path, QStringLiteral("/media/Ünïcödé clip.mp4"));
            EXPECT_EQ(item.type, 2);
            // A NULL custom name in the table reaches the caller as an empty string.
            EXPECT_TRUE(item.customName.isEmpty());
        }
    }
    EXPECT_EQ(query("SELECT path, custom_name IS NULL FROM media_files WHERE album_id = 1 ORDER BY path;"),
              "/media/beach.jpg|0\n/media/Ünïcödé clip.mp4|1");

    // An unknown album refuses; a path that is not stored changes nothing but is no failure.
    EXPECT_FALSE(
        storage->tryRenameFile(QStringLiteral("Nowhere"), QStringLiteral("/media/beach.jpg"), QStringLiteral("Lost")));
    EXPECT_TRUE(
        storage->tryRenameFile(QStringLiteral("Trips"), QStringLiteral("/media/none.jpg"), QStringLiteral("Ghost")));
    // One line of output proves that neither Lost nor Ghost was written anywhere.
    EXPECT_EQ(query("SELECT custom_name FROM media_files WHERE custom_name IS NOT NULL;"), "Sunset");

    EXPECT_FALSE(storage->prepareFileAdder(QStringLiteral("Nowhere")));
    EXPECT_FALSE(storage->addFile(QStringLiteral("Nowhere"), QStringLiteral("/media/x.jpg"), 1));
    EXPECT_TRUE(readAll(storage->allFilesOfAlbum(QStringLiteral("Nowhere"))).empty());
    EXPECT_EQ(query("SELECT COUNT(*) FROM media_files;"), "3");
}

// A path is stored once across all albums, so adding it under another album replaces album and
// type and drops the custom name.
TEST_F(AlbumsTest, AddingAFileAgainMovesItAndClearsItsCustomName)
{
    auto storage = open();
    ASSERT_TRUE(storage->addAlbum(QStringLiteral("Trips")));
    ASSERT_TRUE(storage->addAlbum(QStringLiteral("Family")));
    ASSERT_TRUE(storage->addFile(QStringLiteral("Trips"), QStringLiteral("/media/beach.jpg"), 1));
    ASSERT_TRUE(
        storage->tryRenameFile(QStringLiteral("Trips"), QStringLiteral("/media/beach.jpg"), QStringLiteral("Sunset")));

    EXPECT_TRUE(storage->addFile(QStringLiteral("Family"), QStringLiteral("/media/beach.jpg"), 4));

    EXPECT_TRUE(readAll(storage->allFilesOfAlbum(QStringLiteral("Trips"))).empty());
    auto const family = readAll(storage->allFilesOfAlbum(QStringLiteral("Family")));
    ASSERT_EQ(family.size(), 1u);
    EXPECT_EQ(family[0].path, QStringLiteral("/media/beach.jpg"));
    EXPECT_EQ(family[0].type, 4);
    EXPECT_TRUE(family[0].customName.isEmpty());
    // There is no WHERE clause, so a row left behind under Trips would show up as a second line.
    EXPECT_EQ(query("SELECT album_id, type, custom_name IS NULL FROM media_files;"), "2|4|1");
}

TEST_F(AlbumsTest, RemovingAFileLeavesTheOthers)
{
    auto storage = open();
    ASSERT_TRUE(storage->addAlbum(QStringLiteral("Trips")));
    ASSERT_TRUE(storage->addFile(QStringLiteral("Trips"), QStringLiteral("/media/a.jpg"), 1));
    ASSERT_TRUE(storage->addFile(QStringLiteral("Trips"), QStringLiteral("/media/b.jpg"), 1));

    EXPECT_TRUE(storage->removeFile(QStringLiteral("/media/a.jpg")));
    // Removing a path that was never added counts as success, unlike deleting an unknown album,
    // which returns false.
    EXPECT_TRUE(storage->removeFile(QStringLiteral("/media/never-added.jpg")));

    auto const items = readAll(storage->allFilesOfAlbum(QStringLiteral("Trips")));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].path, QStringLiteral("/media/b.jpg"));
    EXPECT_EQ(query("SELECT path FROM media_files;"), "/media/b.jpg");
}

TEST_F(AlbumsTest, DeletingAnAlbumTakesItsFilesAndOnlyThose)
{
    auto storage = open();
    ASSERT_TRUE(storage->addAlbum(QStringLiteral("Trips")));
    ASSERT_TRUE(storage->addAlbum(QStringLiteral("Family")));
    ASSERT_TRUE(storage->addFile(QStringLiteral("Trips"), QStringLiteral("/media/a.jpg"), 1));
    ASSERT_TRUE(storage->addFile(QStringLiteral("Family"), QStringLiteral("/media/b.jpg"), 1));
    ASSERT_TRUE(storage->addFile(QStringLiteral("Family"), QStringLiteral("/media/c.jpg"), 1));

    EXPECT_FALSE(storage->deleteAlbum(QStringLiteral("Nowhere")));
    EXPECT_TRUE(storage->deleteAlbum(QStringLiteral("Family")));

    EXPECT_EQ(storage->albums(), names({"Trips"}));
    EXPECT_TRUE(readAll(storage->allFilesOfAlbum(QStringLiteral("Family"))).empty());
    EXPECT_EQ(query("SELECT id, name FROM albums;"), "1|Trips");
    EXPECT_EQ(query("SELECT path, album_id FROM media_files;"), "/media/a.jpg|1");

    // The next album receives the freed id, and nothing of the deleted album comes with it.
    ASSERT_TRUE(storage->addAlbum(QStringLiteral("Work")));
    // Trips holds id 1, so the next id is 2, the one Family had. Files left behind with album_id 2
    // would now appear in Work.
    EXPECT_EQ(query("SELECT id FROM albums WHERE name = 'Work';"), "2");
    EXPECT_TRUE(readAll(storage->allFilesOfAlbum(QStringLiteral("Work"))).empty());
}

TEST_F(AlbumsTest, DeletingAnAlbumIsAllOrNothing)
{
    prepareSchema();
    // The trigger fires per deleted row, so the album must hold a file for the deletion to fail.
    prepare("CREATE TRIGGER keep_files BEFORE DELETE ON media_files BEGIN SELECT RAISE(ABORT, 'refused'); END;");

    {
        auto storage = open();
        ASSERT_TRUE(storage->addAlbum(QStringLiteral("Trips")));
        ASSERT_TRUE(storage->addFile(QStringLiteral("Trips"), QStringLiteral("/media/a.jpg"), 1));

        EXPECT_FALSE(storage->deleteAlbum(QStringLiteral("Trips")));
        EXPECT_EQ(storage->albums(), names({"Trips"}));
        EXPECT_EQ(readAll(storage->allFilesOfAlbum(QStringLiteral("Trips"))).size(), 1u);
        // Nothing is left half-open: a later write is committed on its own.
        EXPECT_TRUE(storage->addAlbum(QStringLiteral("Family")));
        // The store is still open here, so the tool sees Family only if the failed deletion left
        // no transaction pending.
        EXPECT_EQ(query("SELECT name FROM albums ORDER BY id;"), "Trips\nFamily");
    }
    EXPECT_EQ(query("SELECT id, name FROM albums ORDER BY id;"), "1|Trips\n2|Family");
    EXPECT_EQ(query("SELECT path, album_id FROM media_files;"), "/media/a.jpg|1");
    EXPECT_EQ(open()->albums(), names({"Trips", "Family"}));
}

// A living adder keeps a transaction open on the store, and other writes of the same store join
// it; its destruction commits them together.
TEST_F(AlbumsTest, WritesOfALivingAdderReachOtherProcessesOnlyWhenItGoes)
{
    auto storage = open();
    {
        auto albums = storage->prepareAlbumAdder();
        ASSERT_TRUE(albums->add(QStringLiteral("Trips")));
        // The store already finds Trips although its row is uncommitted, and this write is held
        // back along with it.
        ASSERT_TRUE(storage->addFile(QStringLiteral("Trips"), QStringLiteral("/media/a.jpg"), 1));
        EXPECT_EQ(query("SELECT COUNT(*) FROM albums;"), "0");
        EXPECT_EQ(query("SELECT COUNT(*) FROM media_files;"), "0");
    }
    EXPECT_EQ(query("SELECT name FROM albums;"), "Trips");
    EXPECT_EQ(query("SELECT path FROM media_files;"), "/media/a.jpg");

    {
        auto files = storage->prepareFileAdder(QStringLiteral("Trips"));
        ASSERT_TRUE(files);
        ASSERT_TRUE(files->add(QStringLiteral("/media/b.jpg"), 1));
        // The one file is a.jpg from the first block; b.jpg is still pending.
        EXPECT_EQ(query("SELECT COUNT(*) FROM media_files;"), "1");
    }
    EXPECT_EQ(query("SELECT COUNT(*) FROM media_files;"), "2");
}

TEST_F(AlbumsTest, CacheIsFilledFromTheTableAtOpen)
{
    // A file written elsewhere: ids need not be dense, and the list follows them.
    prepareSchema();
    // Seven is inserted first and has the earlier creation time, so only sorting by id yields
    // Three before Seven.
    prepare("INSERT INTO albums (id, name, creation_time) VALUES (7, 'Seven', 1), (3, 'Three', 2);"
            "INSERT INTO media_files (path, type, album_id, addition_time, custom_name) "
            "VALUES ('/media/s.jpg', 5, 7, 1, 'Named');");

    auto storage = open();
    EXPECT_EQ(storage->albums(), names({"Three", "Seven"}));
    auto const items = readAll(storage->allFilesOfAlbum(QStringLiteral("Seven")));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].path, QStringLiteral("/media/s.jpg"));
    EXPECT_EQ(items[0].type, 5);
    EXPECT_EQ(items[0].customName, QStringLiteral("Named"));

    ASSERT_TRUE(storage->addAlbum(QStringLiteral("Eight")));
    // The new id is the largest one plus one, 7 + 1 = 8; neither the gaps below 7 nor the number
    // of rows counts.
    EXPECT_EQ(query("SELECT id FROM albums WHERE name = 'Eight';"), "8");
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
