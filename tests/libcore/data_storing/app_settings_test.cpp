/*
 * Exercises AppSettings through its public calls and checks the outcome twice: in what the calls
 * answer and in the rows that plain SQL finds in the file. Objects form a tree under a root with
 * identifier 0, where a row names its parent, the list it belongs to and its index there; values
 * hang on objects by name. A row without a list name is an unreferenced object, which lasts until
 * the next start. The inner blocks in the tests matter: leaving one destroys the store, and
 * compaction, the last log records and the clearing at a reopening can be checked only after that.
 */
#include "libcore/data_storing/app_settings.h"

#include "tests/libcore/data_storing/store_fixture.h"

#include <QByteArray>
#include <QDataStream>
#include <QDateTime>
#include <QRectF>
#include <QSize>
#include <QStringList>
#include <QVariant>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>

using core::data_storing::AppSettings;
using test_support::StoreTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

namespace fs = std::filesystem;

namespace {

// Adds to the fixture a shorthand for counting rows, so that a test can tell "the store says it is
// gone" from "the row is gone".
class Store : public StoreTest
{
protected:
    // Both arguments are pasted into the statement as they are, so the condition is SQL text: "1"
    // counts the whole table. The answer is the printed output, line break included, which is why
    // callers compare with "0\n" and not with a number.
    std::string count(std::string const& table, std::string const& where) const
    {
        return sql("SELECT count(*) FROM " + table + " WHERE " + where + ";");
    }
    static std::string ids(QVector<int> const& v)
    {
        std::string text;
        for (int id : v)
            text += (text.empty() ? "" : ",") + std::to_string(id);
        return text;
    }
};

} // namespace

// Two folder levels are absent here, so creating only the last one would not be enough for the
// file to open.
TEST_F(Store, ANewFileInAMissingFolderGetsTheSchemaAndTheRoot)
{
    fs::path const path = folder() / "a" / "b" / "settings";
    {
        // The store lives in its own block because the log beside the file is there only while a
        // connection is open; the check after the block needs the store destroyed.
        auto store = openStoreAt(path);
        EXPECT_TRUE(fs::exists(path.string() + "-wal")) << "the file is open in write-ahead-log mode";
    }
    // SQLite removes the log when the last connection closes in good order, so a leftover here
    // would mean a connection or statement that was never released.
    EXPECT_FALSE(fs::exists(path.string() + "-wal"));

    // The settings are read by a separate process after closing, so they must be stored in the
    // file itself. A clean foreign_key_check prints no line, hence nothing stands between "ok" and
    // the root row. That row reads: id 0, list "root", index 0, parent 0.
    EXPECT_EQ(test_support::sqlite3Cli(path, "PRAGMA user_version; PRAGMA journal_mode; PRAGMA page_size;"
                                             "PRAGMA integrity_check; PRAGMA foreign_key_check; SELECT * FROM object;"),
              "2\nwal\n16384\nok\n0|root|0|0\n");
    // The sqlite_sequence table is SQLite's own, made because the tables use AUTOINCREMENT; it
    // keeps the highest identifier given so far.
    EXPECT_EQ(test_support::sqlite3Cli(path, "SELECT type, name, tbl_name FROM sqlite_master ORDER BY name;"),
              "table|object|object\n"
              "index|object_field_uniqueness|object\n"
              "index|object_parent_lists|object\n"
              "table|sqlite_sequence|sqlite_sequence\n"
              "table|value|value\n"
              "index|value_field_uniqueness|value\n");
    // SQLite keeps the text of the creating statement, so even a changed space in the store's
    // CREATE TABLE fails this comparison. The cascade in it is what removes the values of a
    // deleted object.
    EXPECT_EQ(test_support::sqlite3Cli(path, "SELECT sql FROM sqlite_master WHERE name = 'value';"),
              "CREATE TABLE value(id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,object_id INTEGER NOT NULL "
              "REFERENCES object(id) ON DELETE CASCADE,name TEXT NOT NULL,data BLOB)\n");

    // Read after the block, because the last two records expected below are written as the store
    // goes away.
    auto const all = records();
    EXPECT_TRUE(hasRecord(all, "TRACE", "Opening DB file: " + path.string()));
    EXPECT_TRUE(hasRecord(all, "WARNING", "Folder is not exists: " + (folder() / "a" / "b").string()));
    EXPECT_TRUE(hasRecord(all, "INFO", "Initialized"));
    EXPECT_TRUE(hasRecord(all, "TRACE", "Destructor"));
    EXPECT_TRUE(hasRecord(all, "INFO", "Uninitialized"));
    EXPECT_THAT(errorReports(all), IsEmpty());
}

// Each value is read twice: by getValue on the connection that wrote it, then by getValues on a
// new one, so that an answer from memory alone could not pass.
TEST_F(Store, ValuesComeBackEqualAfterAReopen)
{
    QVariantMap nested;
    nested["list"] = QStringList{"a", "b"};
    nested["number"] = 3.5;
    // The cases sit at the edges of the conversion: a number beyond 32 bits, an empty but present
    // text, bytes with zeros inside (hence the explicit length 4), a nested map, and an invalid
    // QVariant, which is a stored value and not a missing one.
    struct Case
    {
        char const* name;
        QVariant value;
    } const cases[] = {
        {"int", 42},
        {"int64", QVariant::fromValue<qint64>(-(Q_INT64_C(1) << 40))},
        {"double", 0.1},
        {"bool", true},
        {"text", QString::fromUtf8("hé – 日本")},
        {"empty_text", QString("")},
        {"bytes", QByteArray("\x00\x01\x00\xFF", 4)},
        {"string_list", QStringList{"x", "", "z"}},
        {"map", nested},
        {"time", QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC)},
        {"rect", QRectF(0.25, 0.5, 0.125, 1.0)},
        {"size", QSize(1920, 1080)},
        {"invalid", QVariant()},
    };
    // Declared outside the block, since the identifier has to serve again after the reopening.
    int object = -1;
    {
        auto store = openStore();
        object = store->createAndAppendObject(0, "video");
        ASSERT_GT(object, 0);
        for (auto const& c : cases)
            EXPECT_TRUE(store->setValue(object, c.name, c.value)) << c.name;
        for (auto const& c : cases) {
            // Starts from a value that no case stores, so a getValue that returned true without
            // filling it in would be noticed.
            QVariant read("untouched");
            EXPECT_TRUE(store->getValue(object, c.name, read)) << c.name;
            EXPECT_EQ(read, c.value) << c.name;
        }
    }
    auto store = openStore();
    auto const values = store->getValues(object);
    EXPECT_EQ(values.size(), std::size(cases));
    for (auto const& c : cases) {
        auto const found = values.find(c.name);
        ASSERT_NE(found, values.end()) << c.name;
        EXPECT_EQ(found->second, c.value) << c.name;
        // Compared apart from the value because QVariant's == can hold between different numeric
        // types; a bool or qint64 that came back as an int might otherwise pass.
        EXPECT_EQ(found->second.userType(), c.value.userType()) << c.name;
    }
    // The blobs are QDataStream's form of a QVariant: type, null flag, then the value (big-endian).
    EXPECT_EQ(sql("SELECT hex(data) FROM value WHERE name = 'int';"), "00000002000000002A\n");
    // After type and null flag comes the length in bytes, 0000000E = 14: seven UTF-16 units of two
    // bytes, from 0068 for "h" to 672C for the last character. Files already written depend on
    // this form, so a change of the stream's layout must show here.
    EXPECT_EQ(sql("SELECT hex(data) FROM value WHERE name = 'text';"),
              "0000000A000000000E006800E900202013002065E5672C\n");
}

TEST_F(Store, ValueEdgeCases)
{
    auto store = openStore();
    int const object = store->createAndAppendObject(0, "audio");
    ASSERT_GT(object, 0);

    QVariant value("untouched");
    EXPECT_FALSE(store->getValue(object, "missing", value));
    // A failed read leaves the caller's variable alone, so callers can put a default in it
    // beforehand.
    EXPECT_EQ(value, QVariant("untouched"));

    EXPECT_TRUE(store->setValue(object, "volume", 1));
    EXPECT_TRUE(store->setValue(object, "volume", 2));
    EXPECT_TRUE(store->getValue(object, "volume", value));
    EXPECT_EQ(value, QVariant(2));
    // The second setValue replaced the first: the unique index on object_id and name allows one
    // row for the pair.
    EXPECT_EQ(count("value", "name = 'volume'"), "1\n");

    // The foreign key to object refuses the row, so a value cannot be stored for an identifier
    // that has no object.
    EXPECT_FALSE(store->setValue(987654, "volume", 3)) << "no such object";
    EXPECT_EQ(count("value", "object_id = 987654"), "0\n");

    // Deleting what is not there counts as success: the result tells whether the operation went
    // through, not whether a row was removed.
    EXPECT_TRUE(store->deleteValue(object, "missing"));
    EXPECT_TRUE(store->deleteValue(object, "volume"));
    EXPECT_FALSE(store->getValue(object, "volume", value));

    // Names travel as bound parameters, never as statement text.
    QString const hostile = "x'); DROP TABLE value; --";
    EXPECT_TRUE(store->setValue(object, hostile, "kept"));
    EXPECT_TRUE(store->getValue(object, hostile, value));
    EXPECT_EQ(value, QVariant("kept"));
    // The same text now serves as a list name, which takes another path through the store than a
    // value name does.
    int const child = store->createAndAppendObject(object, hostile);
    EXPECT_EQ(store->getObjectsID(object, hostile), QVector<int>{child});
    // "volume" was deleted above, so the hostile name is the only one left on this object; that
    // the query works at all shows the table was not dropped.
    EXPECT_EQ(sql("SELECT name FROM value WHERE object_id = " + std::to_string(object) + ";"),
              hostile.toStdString() + "\n");
}

TEST_F(Store, BytesThatHoldNoValueReadAsMissing)
{
    int object = -1;
    {
        auto store = openStore();
        object = store->createAndAppendObject(0, "video");
        ASSERT_TRUE(store->setValue(object, "good", 5));
        ASSERT_TRUE(store->setValue(object, "garbled", 6));
        ASSERT_TRUE(store->setValue(object, "null", 7));
    }
    // Two bytes are too few even for the four-byte type at the head of a stored QVariant, so
    // decoding breaks off. The NULL passes the schema, because data is the one column of value
    // without NOT NULL.
    sql("UPDATE value SET data = x'0000' WHERE name = 'garbled'; UPDATE value SET data = NULL WHERE name = 'null';");
    auto store = openStore();
    for (char const* name : {"garbled", "null"}) {
        QVariant value("untouched");
        EXPECT_FALSE(store->getValue(object, name, value)) << name;
        EXPECT_EQ(value, QVariant("untouched")) << name;
    }
    // One unreadable row must not cost the object its other values: getValues leaves out the two
    // bad names and still returns the good one.
    EXPECT_THAT(store->getValues(object), ElementsAre(Pair(QString("good"), QVariant(5))));
}

TEST_F(Store, ObjectListsKeepTheirIndexesAndGaps)
{
    auto store = openStore();
    int const box = store->createAndAppendObject(0, "boxes");
    ASSERT_GT(box, 0);
    EXPECT_EQ(store->getObjectsID(0, "boxes"), QVector<int>{box});
    int const a = store->createObject();
    int const b = store->createObject();
    // Identifiers only grow, in order of creation; later tests rely on that as well.
    ASSERT_GT(a, box);
    ASSERT_GT(b, a);

    // -1 in a list marks a gap. It takes up an index but gets no row: a is stored at 0 and b at 2,
    // with nothing at 1, as the SQL below shows.
    EXPECT_TRUE(store->setObjectsID(box, "layers", {a, -1, b}, false));
    EXPECT_EQ(store->getObjectsID(box, "layers"), (QVector<int>{a, -1, b}));
    EXPECT_EQ(store->getObjectIDAt(box, "layers", 2), b);
    // A gap and a list that does not exist both answer -1, so this call cannot tell them apart.
    EXPECT_EQ(store->getObjectIDAt(box, "layers", 1), -1);
    EXPECT_EQ(store->getObjectIDAt(box, "nothing", 0), -1);
    EXPECT_EQ(sql("SELECT id, item_index FROM object WHERE parent_id = " + std::to_string(box) +
                  " AND field_name = 'layers' ORDER BY item_index;"),
              std::to_string(a) + "|0\n" + std::to_string(b) + "|2\n");

    // The root belongs to no list: the whole call is undone.
    EXPECT_FALSE(store->setObjectsID(box, "layers", {b, 0, a}, false));
    EXPECT_EQ(store->getObjectsID(box, "layers"), (QVector<int>{a, -1, b}));

    // An identifier that names no object links nothing: a gap.
    EXPECT_TRUE(store->setObjectsID(box, "layers", {a, 99999, b}, false));
    EXPECT_EQ(store->getObjectsID(box, "layers"), (QVector<int>{a, -1, b}));

    // Appending goes after the highest index, gaps or not.
    int const first = store->createAndAppendObject(box, "items");
    // In a list with no rows yet, the first append lands at index 0.
    EXPECT_EQ(store->getObjectsID(box, "items"), QVector<int>{first});
    int const c = store->createObject();
    // Leaves indexes 0 and 4 in use, two rows in five places. The next append must take 5;
    // counting the rows instead would give 2 and drop the object into a gap.
    EXPECT_TRUE(store->setObjectsID(box, "items", {first, -1, -1, -1, c}, false));
    int const appended = store->createAndAppendObject(box, "items");
    EXPECT_EQ(store->getObjectsID(box, "items"), (QVector<int>{first, -1, -1, -1, c, appended}));

    // getChildren fills in the gaps the same way as getObjectsID, so both give a list the same
    // length.
    EXPECT_THAT(store->getChildren(box),
                UnorderedElementsAre(Pair(QString("layers"), QVector<int>{a, -1, b}),
                                     Pair(QString("items"), QVector<int>{first, -1, -1, -1, c, appended})));
    // The root is its own parent and lists itself.
    EXPECT_THAT(store->getChildren(0), UnorderedElementsAre(Pair(QString("root"), QVector<int>{0}),
                                                            Pair(QString("boxes"), QVector<int>{box})));
    EXPECT_THAT(store->getObjectsID(box, "empty"), IsEmpty());
    EXPECT_THAT(store->getChildren(a), IsEmpty());
    EXPECT_EQ(store->createAndAppendObject(424242, "orphans"), -1) << "no such parent";
}

// Every lookup of a parent's lists goes straight to the parent's rows through an index, also in a file written
// before the index existed: a walk over the rows of every parent made saving a layer cost as much as there were
// layers in the project. The plans are SQLite's own for the store's lookups, on a file the program opened.
TEST_F(Store, ListLookupsOfAParentUseTheParentsIndexAlsoInAnOlderFile)
{
    // The file as the older version left it: its tables and uniqueness indexes, a box with a list, no other index.
    sql("CREATE TABLE object(id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,field_name TEXT,item_index INTEGER NOT "
        "NULL,parent_id INT NOT NULL REFERENCES object(id) ON DELETE CASCADE);"
        "CREATE TABLE value(id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,object_id INTEGER NOT NULL REFERENCES "
        "object(id) ON DELETE CASCADE,name TEXT NOT NULL,data BLOB);"
        "CREATE UNIQUE INDEX object_field_uniqueness ON object(field_name, item_index, parent_id);"
        "CREATE UNIQUE INDEX value_field_uniqueness ON value(object_id, name);"
        "INSERT INTO object VALUES (0, 'root', 0, 0), (1, 'boxes', 0, 0), (2, 'layers', 0, 1), (3, 'layers', 1, 1);"
        "PRAGMA user_version = 2;");
    {
        // Opening is what adds the index. The file already says version 2, so this cannot hang on
        // a version step; it has to happen for a current file too.
        auto store = openStore();
        EXPECT_EQ(store->getObjectsID(1, "layers"), (QVector<int>{2, 3})) << "the older file's lists read as before";
    }
    // The older uniqueness index begins with field_name, so it cannot narrow a search by parent
    // alone, as the last lookup below does.
    EXPECT_EQ(sql("SELECT count(*) FROM sqlite_master WHERE name = 'object_parent_lists';"), "1\n");

    struct Lookup
    {
        char const* what;
        std::string query;
    };
    // These statements are written out here and not taken from the store, so a lookup changed
    // there has to be changed here too, or the plans tell nothing about it.
    std::vector<Lookup> const lookups{
        {"a list", "SELECT id, item_index FROM object WHERE parent_id = 1 AND field_name = 'layers' ORDER BY "
                   "item_index DESC"},
        {"one place of a list",
         "SELECT id FROM object WHERE parent_id = 1 AND field_name = 'layers' AND item_index = 1"},
        {"the end of a list", "SELECT ifnull(MAX(item_index) + 1, 0) FROM object WHERE field_name = 'layers' AND "
                              "parent_id = 1"},
        {"every list of an object", "SELECT id, field_name, item_index FROM object WHERE parent_id == 1 AND "
                                    "field_name NOT NULL ORDER BY item_index DESC"},
        // A deleted object's children go with it: the cascade looks them up by their parent.
        {"the children a deletion takes", "SELECT id FROM object WHERE parent_id = 1"},
    };
    // The search names the parent: only that parent's rows are read.
    for (auto const& lookup : lookups) {
        // EXPLAIN QUERY PLAN only describes how the statement would run. SQLite writes SEARCH with
        // the columns it narrows by, such as (parent_id=?), and SCAN where it walks a whole table
        // or index; the two checks look for the one and rule out the other.
        std::string const plan = sql("EXPLAIN QUERY PLAN " + lookup.query + ";");
        EXPECT_NE(plan.find("parent_id=?"), std::string::npos) << lookup.what << "\n" << plan;
        EXPECT_EQ(plan.find("SCAN"), std::string::npos) << lookup.what << "\n" << plan;
    }
}

// A list stored again over the one it replaces, step after step: objects keep, change or swap their places,
// come from another list into a place that was taken, are listed twice (the later place holds) or leave.
TEST_F(Store, ListsStoredOverEachOtherEndAsTheLastOneSays)
{
    auto store = openStore();
    int const box = store->createAndAppendObject(0, "boxes");
    int const other = store->createAndAppendObject(0, "boxes");
    int const a = store->createAndAppendObject(box, "layers");
    int const b = store->createObject();
    int const c = store->createObject();
    int const d = store->createAndAppendObject(other, "layers");
    ASSERT_GT(d, 0);
    // "ids" is what the call is given and "stored" what must be read back; they differ where an
    // object is listed twice.
    struct Step
    {
        char const* what;
        QVector<int> ids;
        bool deleting;
        QVector<int> stored;
    };
    // Each step starts from what the previous one left, so their order matters. In {a, b, a}, a is
    // put at 0 and then at 2; one row has one index, so 0 ends as a gap. That step also drops c
    // and d without deleting them, which is why c can return in the last step.
    Step const steps[] = {
        {"one appended", {a, b}, false, {a, b}},
        {"the same again", {a, b}, false, {a, b}},
        {"one in front: every place moves", {c, a, b}, false, {c, a, b}},
        {"the ends swapped", {b, a, c}, false, {b, a, c}},
        {"one from the other list into a taken place", {b, d, a, c}, false, {b, d, a, c}},
        {"one listed twice", {a, b, a}, false, {-1, b, a}},
        {"a gap where one left", {c, -1, a}, true, {c, -1, a}},
    };
    for (auto const& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_TRUE(store->setObjectsID(box, "layers", step.ids, step.deleting));
        EXPECT_EQ(store->getObjectsID(box, "layers"), step.stored);
    }
    // Linking d into the first box took it out of this list: an object has one row, hence one
    // parent and one list.
    EXPECT_THAT(store->getObjectsID(other, "layers"), IsEmpty());
    EXPECT_EQ(count("object", "id = " + std::to_string(b)), "0\n") << "b left with the deleting flag";
    EXPECT_EQ(count("object", "id = " + std::to_string(d)), "1\n") << "d left without it, and waits unreferenced";
    // This is what unreferenced looks like in the table: parent 0 and no list name. The root's
    // real children also have parent 0, so only the name tells them apart.
    EXPECT_EQ(sql("SELECT parent_id, field_name IS NULL FROM object WHERE id = " + std::to_string(d) + ";"), "0|1\n");
}

TEST_F(Store, DroppedObjectsGoAtOnceWithTheDeletingFlagAndAtTheNextStartWithout)
{
    int box = -1, kept = -1, moved = -1, other = -1;
    {
        auto store = openStore();
        box = store->createAndAppendObject(0, "boxes");
        other = store->createAndAppendObject(0, "boxes");
        kept = store->createAndAppendObject(box, "layers");
        int const dropped = store->createAndAppendObject(box, "layers");
        // A level below the dropped object, to show that deletion reaches the whole subtree and
        // the values in it, not just the listed object.
        int const grandchild = store->createAndAppendObject(dropped, "effects");
        ASSERT_TRUE(store->setValue(dropped, "name", "dropped"));
        ASSERT_TRUE(store->setValue(grandchild, "name", "grandchild"));

        EXPECT_TRUE(store->setObjectsID(box, "layers", {kept}, true));
        std::string const gone = "id IN (" + std::to_string(dropped) + ", " + std::to_string(grandchild) + ")";
        EXPECT_EQ(count("object", gone), "0\n");
        EXPECT_EQ(count("value", "object_id IN (" + std::to_string(dropped) + ", " + std::to_string(grandchild) + ")"),
                  "0\n");

        // Without the flag the dropped object waits, unreferenced, and can still move to another list.
        moved = store->createAndAppendObject(box, "layers");
        ASSERT_TRUE(store->setValue(moved, "name", "moved"));
        int const left = store->createAndAppendObject(box, "layers");
        ASSERT_TRUE(store->createAndAppendObject(left, "effects") > 0);
        // Drops both moved and left. They wait in the same state, but only moved is linked again
        // below, so only moved may survive the next start.
        EXPECT_TRUE(store->setObjectsID(box, "layers", {kept}, false));
        EXPECT_EQ(sql("SELECT parent_id, field_name IS NULL FROM object WHERE id = " + std::to_string(left) + ";"),
                  "0|1\n");
        EXPECT_TRUE(store->setObjectsID(other, "layers", {moved}, false));
        // Two rows: the dropped object and its "effects" child, which keeps its link to it. The
        // subtree stays whole while it waits.
        EXPECT_EQ(count("object", "id = " + std::to_string(left) + " OR parent_id = " + std::to_string(left)), "2\n");

        // Never in any list, yet in the same state as a dropped object, so the next start clears
        // it together with its value.
        int const loose = store->createObject();
        ASSERT_TRUE(store->setValue(loose, "name", "never linked"));
    }
    // Opening clears the unreferenced objects, which is why the checks wait for a second store and
    // the first had to be closed.
    auto store = openStore();
    EXPECT_EQ(sql("SELECT count(*) FROM object WHERE field_name IS NULL;"), "0\n");
    // Prints one "1" for each value row that holds data, joined by commas: a second surviving
    // value would give "1,1".
    EXPECT_EQ(sql("SELECT group_concat(data IS NOT NULL) FROM value;"), "1\n") << "only the moved object's value";
    EXPECT_EQ(store->getObjectsID(box, "layers"), QVector<int>{kept});
    EXPECT_EQ(store->getObjectsID(other, "layers"), QVector<int>{moved});
    QVariant name;
    EXPECT_TRUE(store->getValue(moved, "name", name));
    EXPECT_EQ(name, QVariant("moved"));
}

// A list written again over itself: members that swap or shift take each other's indexes (which no two rows may
// hold at once), one listed twice ends at its last index, a member that only moves is no dropped one, and a
// member that keeps its index keeps its values; with the deleting flag or without.
TEST_F(Store, AListRewrittenOverItselfMovesItsMembers)
{
    // Both rounds use the same file, the second on a newly opened store; the box is deleted at the
    // end of a round so that the next one begins with no "boxes" list.
    for (bool const deleting : {false, true}) {
        SCOPED_TRACE(deleting);
        auto store = openStore();
        int const box = store->createAndAppendObject(0, "boxes");
        int const a = store->createAndAppendObject(box, "layers");
        int const b = store->createAndAppendObject(box, "layers");
        int const c = store->createAndAppendObject(box, "layers");
        // Each object stores its own identifier as its value, so a value that ended up on the
        // wrong object would be seen.
        for (int const id : {a, b, c})
            ASSERT_TRUE(store->setValue(id, "name", id));
        int const d = store->createObject();
        struct Step
        {
            char const* what;
            QVector<int> ids;
            QVector<int> stored;
        };
        // The steps build on one another. In the last one a goes from 1 to 2 while c still holds 2
        // and has to go to 3, so writing the rows one by one in list order would hit the unique
        // index. In the third, the -1 at the end leaves no row, and the list read back ends at its
        // highest stored index: three places, not four.
        Step const steps[] = {
            {"swap", {b, a, c}, {b, a, c}},
            {"grow at the end", {b, a, c, d}, {b, a, c, d}},
            {"shift down over a gap", {a, c, d, -1}, {a, c, d}},
            {"listed twice", {c, a, c}, {-1, a, c}},
            {"all at new indexes", {-1, -1, a, c}, {-1, -1, a, c}},
        };
        for (Step const& step : steps) {
            SCOPED_TRACE(step.what);
            EXPECT_TRUE(store->setObjectsID(box, "layers", step.ids, deleting));
            EXPECT_EQ(store->getObjectsID(box, "layers"), step.stored);
        }
        // b left the list at the third step: gone at once with the flag, unreferenced without it.
        EXPECT_EQ(count("object", "id = " + std::to_string(b)), deleting ? "0\n" : "1\n");
        // Only a and c are checked: they are in every step, whereas b and d drop out on the way
        // and are deleted in the round with the flag.
        for (int const id : {a, c}) {
            QVariant name;
            EXPECT_TRUE(store->getValue(id, "name", name)) << id;
            EXPECT_EQ(name, QVariant(id));
        }
        ASSERT_TRUE(store->deleteObjects({box}));
    }
}

// Replacing a list on the root with the deleting flag removes what the old list held, and nothing else: objects
// just created and not linked yet, or on their way to another list, are not the list's to delete.
TEST_F(Store, ReplacingARootListSparesOtherUnreferencedObjects)
{
    auto store = openStore();
    int const first = store->createAndAppendObject(0, "ip_cameras");
    int const second = store->createAndAppendObject(0, "ip_cameras");
    int const fresh = store->createObject();
    ASSERT_TRUE(store->setValue(fresh, "name", "first start box"));
    int const box = store->createAndAppendObject(0, "boxes");
    int const travelling = store->createAndAppendObject(box, "layers");
    // Storing an empty list unlinks the layer without deleting it, which puts it in the state of
    // an object between two lists.
    ASSERT_TRUE(store->setObjectsID(box, "layers", {}, false));

    // The case is particular to the root: unreferenced objects have parent 0 as well, so a
    // deletion that went by parent alone would take fresh and travelling along with first.
    EXPECT_TRUE(store->setObjectsID(0, "ip_cameras", {second}, true));
    EXPECT_EQ(count("object", "id = " + std::to_string(first)), "0\n");
    EXPECT_EQ(store->getObjectsID(0, "ip_cameras"), QVector<int>{second});
    QVariant name;
    EXPECT_TRUE(store->getValue(fresh, "name", name));
    EXPECT_EQ(name, QVariant("first start box"));
    EXPECT_TRUE(store->setObjectsID(box, "layers", {travelling}, false));
    EXPECT_EQ(store->getObjectsID(box, "layers"), QVector<int>{travelling});
}

TEST_F(Store, DeleteObjectsTakesSubtreesAndRefusesTheRoot)
{
    auto store = openStore();
    int const a = store->createAndAppendObject(0, "boxes");
    int const b = store->createAndAppendObject(0, "boxes");
    int const child = store->createAndAppendObject(b, "layers");
    ASSERT_TRUE(store->setValue(child, "x", 1));

    // The -1 is passed over and does not fail the call, so a list with gaps can be handed in as it
    // was read.
    EXPECT_TRUE(store->deleteObjects({-1, b}));
    EXPECT_EQ(count("object", "id IN (" + std::to_string(b) + ", " + std::to_string(child) + ")"), "0\n");
    EXPECT_EQ(count("value", "1"), "0\n");
    EXPECT_EQ(store->getObjectsID(0, "boxes"), QVector<int>{a});

    // a stands before the root on purpose: by the time the 0 is refused, a may already be deleted,
    // and it has to come back.
    EXPECT_FALSE(store->deleteObjects({a, 0}));
    EXPECT_EQ(store->getObjectsID(0, "boxes"), QVector<int>{a}) << "the block is undone";
    EXPECT_EQ(sql("SELECT * FROM object WHERE id = 0;"), "0|root|0|0\n");
    EXPECT_TRUE(store->deleteObjects({}));
}

TEST_F(Store, TransactionsCommitOrDiscardEveryOperationInThem)
{
    auto store = openStore();
    int const object = store->createAndAppendObject(0, "video");

    ASSERT_TRUE(store->beginTransaction());
    // Levels nest: the commit further down closes only this inner one, and the outer rollback
    // still discards what it held.
    ASSERT_TRUE(store->beginTransaction()) << "a level inside it";
    EXPECT_TRUE(store->setValue(object, "fps", 30));
    int const discarded = store->createAndAppendObject(0, "boxes");
    EXPECT_TRUE(store->setObjectsID(object, "layers", {discarded}, false));
    ASSERT_TRUE(store->commitTransaction());
    // The count is taken through a connection other than the store's, which sees committed rows
    // only.
    EXPECT_EQ(count("value", "name = 'fps'"), "0\n") << "not visible outside before the outermost commit";
    ASSERT_TRUE(store->rollbackTransaction());
    QVariant value;
    EXPECT_FALSE(store->getValue(object, "fps", value));
    EXPECT_THAT(store->getObjectsID(0, "boxes"), IsEmpty());

    ASSERT_TRUE(store->beginTransaction());
    EXPECT_TRUE(store->setValue(object, "fps", 60));
    // A failing block inside the transaction undoes only itself.
    EXPECT_FALSE(store->setObjectsID(object, "layers", {0}, false));
    // Still accepted after the failure above, and committed together with the "fps" written before
    // it.
    EXPECT_TRUE(store->setValue(object, "resolution", 11));
    ASSERT_TRUE(store->commitTransaction());
    // The commit above closed the only level, so from here both calls have nothing to end and
    // answer false.
    EXPECT_FALSE(store->commitTransaction());
    EXPECT_FALSE(store->rollbackTransaction());
    EXPECT_EQ(count("value", "name IN ('fps', 'resolution')"), "2\n");
}

TEST_F(Store, ResetSettingsLeavesOnlyTheRootAndNeverReusesIdentifiers)
{
    auto store = openStore();
    int const box = store->createAndAppendObject(0, "boxes");
    ASSERT_TRUE(store->setValue(box, "name", "Scene 1"));
    // A value on the root itself: the root's row survives the reset, so the cascade does not
    // remove this one and it has to be deleted on its own account.
    ASSERT_TRUE(store->setValue(0, "root_value", 1));
    int const last = store->createObject();

    EXPECT_TRUE(store->resetSettings());
    EXPECT_EQ(sql("SELECT * FROM object; SELECT count(*) FROM value;"), "0|root|0|0\n0\n");
    // Holds although the table is down to the root: AUTOINCREMENT remembers the highest identifier
    // ever given. An old identifier still kept somewhere can therefore not come to mean a new
    // object.
    EXPECT_GT(store->createObject(), last);
}

// Rows that the program never writes, as a damaged or hand-edited file may hold: a negative index and one far
// beyond any list. They are passed over rather than written out of bounds or answered with a giant vector.
TEST_F(Store, IndexesNoListHasAreSkipped)
{
    int box = -1, good = -1;
    {
        auto store = openStore();
        box = store->createAndAppendObject(0, "boxes");
        good = store->createAndAppendObject(box, "layers");
        store->createAndAppendObject(box, "layers");
        store->createAndAppendObject(box, "layers");
    }
    // The two later appends got the next identifiers, good + 1 and good + 2, as nothing else was
    // created in between. 5000000000 does not fit 32 bits; cut down to them it would turn into
    // 705032704, a plausible index, so the range has to be checked before narrowing.
    sql("UPDATE object SET item_index = -3 WHERE id = " + std::to_string(good + 1) +
        "; UPDATE object SET item_index = 5000000000 WHERE id = " + std::to_string(good + 2) + ";");
    auto store = openStore();
    EXPECT_EQ(store->getObjectsID(box, "layers"), QVector<int>{good});
    EXPECT_THAT(store->getChildren(box), ElementsAre(Pair(QString("layers"), QVector<int>{good})));
}

// About a megabyte goes in and out again. Afterwards seven pages must remain: two tables, three
// indexes, the schema and the sequence.
TEST_F(Store, DestructionCompactsTheFile)
{
    {
        auto store = openStore();
        int const object = store->createAndAppendObject(0, "bulk");
        QByteArray const kilobyte(1024, 'v');
        // One transaction around the thousand writes, so they are committed once and not one by
        // one.
        ASSERT_TRUE(store->beginTransaction());
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE(store->setValue(object, QString::number(i), kilobyte));
        ASSERT_TRUE(store->commitTransaction());
        ASSERT_TRUE(store->deleteObjects({object}));
        // The free pages have to be counted while the store is still open, since its destruction
        // is what removes them. The statement and connection are closed before the block ends, so
        // that the store's own connection is the last on the file.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA freelist_count;", -1, &statement, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
        EXPECT_GT(sqlite3_column_int(statement, 0), 10) << "the deleted values leave free pages";
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }
    // A page for each table and index, the schema's and the sequence's: nothing else is left.
    EXPECT_EQ(sql("PRAGMA freelist_count; PRAGMA page_count;"), "0\n7\n");
}

TEST_F(Store, AStoreThatFailedToOpenFailsEveryOperationAndReportsOnce)
{
    // A regular file where the path needs a folder makes creating the folder fail for any user,
    // which withdrawn permissions would not do for an administrator.
    test_support::writeFile(folder() / "blocker", "a file where a folder should be");
    fs::path const path = folder() / "blocker" / "sub" / "settings";
    {
        auto store = openStoreAt(path);
        QVariant value("untouched");
        EXPECT_FALSE(store->getValue(0, "x", value));
        EXPECT_EQ(value, QVariant("untouched"));
        EXPECT_EQ(store->createObject(), -1);
        EXPECT_EQ(store->createAndAppendObject(0, "boxes"), -1);
        // An open store answers this with the root itself, so the empty list shows that nothing
        // was read.
        EXPECT_THAT(store->getObjectsID(0, "root"), IsEmpty());
        EXPECT_FALSE(store->setObjectsID(0, "boxes", {}, false));
        EXPECT_EQ(store->getObjectIDAt(0, "root", 0), -1);
        EXPECT_FALSE(store->setValue(0, "x", 1));
        EXPECT_FALSE(store->deleteValue(0, "x"));
        // Fails even with nothing to delete, where an open store returns true; a closed store does
        // not take the short way out for an empty list.
        EXPECT_FALSE(store->deleteObjects({}));
        EXPECT_FALSE(store->beginTransaction());
        EXPECT_FALSE(store->commitTransaction());
        EXPECT_FALSE(store->rollbackTransaction());
        EXPECT_THAT(store->getValues(0), IsEmpty());
        EXPECT_THAT(store->getChildren(0), IsEmpty());
        EXPECT_FALSE(store->resetSettings());
    }
    EXPECT_TRUE(fs::is_regular_file(folder() / "blocker"));

    auto const all = records();
    EXPECT_TRUE(hasRecord(all, "CRITICAL", "Failure to create folder"));
    // ElementsAre with one entry demands exactly one report, although fifteen calls failed above.
    EXPECT_THAT(errorReports(all), ElementsAre("Error message: Connection is not open!"));
    EXPECT_TRUE(hasRecord(all, "INFO", "Error sent"));
    EXPECT_FALSE(hasRecord(all, "INFO", "Initialized"));
}

// Another program holding the write lock makes writes fail as busy. The first failure is reported with SQLite's
// message, and no later one, however many follow.
TEST_F(Store, BusyFailuresAreReportedOnceInTheStoresLife)
{
    auto store = openStore();
    int const object = store->createAndAppendObject(0, "video");
    ASSERT_TRUE(store->setValue(object, "resolution", 11));
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &holder), SQLITE_OK);
    // IMMEDIATE takes the write lock at once, without waiting for a first write, so the store's
    // writes below are sure to meet it.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);

    // Three kinds of write fail in turn, a value, an object and a list, so the single report
    // cannot be due to one kind alone.
    EXPECT_FALSE(store->setValue(object, "fps", 30));
    EXPECT_EQ(store->createObject(), -1);
    EXPECT_FALSE(store->setObjectsID(0, "boxes", {object}, false));
    QVariant value;
    EXPECT_TRUE(store->getValue(object, "resolution", value)) << "readers are not held up by a writer";

    ASSERT_EQ(sqlite3_exec(holder, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(holder);
    // Also shows that the failed writes left no half-open transaction behind to block the next
    // one.
    EXPECT_TRUE(store->setValue(object, "fps", 30)) << "usable again once the lock is gone";
    // Destroyed before the records are read, so a second report made while closing would be
    // counted too.
    store.reset();

    EXPECT_THAT(errorReports(records()), ElementsAre("Error message: database is locked"));
}
