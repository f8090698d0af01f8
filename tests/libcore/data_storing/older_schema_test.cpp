// Settings files of the older schema ("hierarchy_table" and "value_table", user version 1), made here with the
// sqlite3 tool, opened by the settings store and looked at again from outside.

#include "libcore/data_storing/app_settings.h"
#include "libcore/log/logger.h"

#include "tests/support/log_reader.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"

#include <QByteArray>
#include <QDataStream>
#include <QSize>
#include <QVariant>
#include <QVector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

using core::data_storing::AppSettings;
using test_support::fileBytes;
using test_support::LogRecord;
using test_support::sqlite3Cli;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace fs = std::filesystem;

namespace {

constexpr vz::log::Channel moduleName = vz::log::Channel::Settings;
constexpr char oldID[] = "ID_FROM_VERSION_1";

constexpr char hierarchyTable[] = "CREATE TABLE hierarchy_table(object_id INTEGER, parent_id INTEGER);";
constexpr char valueTable[] =
    "CREATE TABLE value_table(object_id INTEGER, field_name TEXT, value BLOB, content_type INTEGER);";

// The bytes as an SQL blob literal.
std::string literal(QByteArray const& bytes)
{
    return "X'" + bytes.toHex().toUpper().toStdString() + "'";
}

// What the older program wrote for a value, and for a single child (kinds 0 and 2).
std::string variant(QVariant const& value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    stream << value;
    return literal(bytes);
}

// What it wrote for a list of children (kind 3).
std::string list(QVector<int> const& ids)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    stream << ids;
    return literal(bytes);
}

std::string entry(int object, std::string const& field, std::string const& bytes, int kind)
{
    return "INSERT INTO value_table VALUES(" + std::to_string(object) + ", '" + field + "', " + bytes + ", " +
           std::to_string(kind) + ");";
}

std::string parentOf(qint64 object, qint64 parent)
{
    return "INSERT INTO hierarchy_table VALUES(" + std::to_string(object) + ", " + std::to_string(parent) + ");";
}

class OlderSchema : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedConfig_ = P7::Logger::getConfig();
        logger_.emplace(P7::Logger::Options{{"/P7.Dir", logs_.str()}});
    }
    void TearDown() override
    {
        logger_.reset();
        P7::Logger::getConfig() = savedConfig_;
    }

    fs::path file() const { return files_.path() / "settings"; }
    fs::path backup() const { return fs::path(file().string() + "-backup"); }
    std::string sql(std::string const& statements) const { return sqlite3Cli(file(), statements); }

    // An old file of the given statements, at user version 1.
    void makeOldFile(std::string const& statements) const { sql(statements + "PRAGMA user_version = 1;"); }

    std::unique_ptr<AppSettings> openStore() const
    {
        return std::make_unique<AppSettings>(QString::fromStdString(file().string()), moduleName);
    }

    // A new log of its own for the next start.
    void restartLog()
    {
        logger_.reset();
        for (auto const& old : fs::directory_iterator(logs_.path()))
            fs::remove_all(old.path());
        logger_.emplace(P7::Logger::Options{{"/P7.Dir", logs_.str()}});
    }
    std::vector<LogRecord> records()
    {
        logger_.reset();
        return test_support::readRecords(logs_.path());
    }
    static bool hasRecord(std::vector<LogRecord> const& all, std::string const& level, std::string const& text)
    {
        return std::any_of(all.begin(), all.end(), [&](LogRecord const& r) {
            return r.level == level && r.text == text && r.module == vz::log::channelName(moduleName);
        });
    }
    static std::size_t errorReports(std::vector<LogRecord> const& all)
    {
        return test_support::countText(all, "Error in app settings");
    }

    // The old identifier a converted object carries; INT_MIN when it carries none or not as an int.
    static int oldIDOf(AppSettings& store, int object)
    {
        QVariant value;
        if (!store.getValue(object, oldID, value) || value.type() != QVariant::Int)
            return INT_MIN;
        return value.toInt();
    }

    // The one object linked under the field, -1 when there is not exactly one.
    static int onlyChild(AppSettings& store, int parent, QString const& field)
    {
        QVector<int> const ids = store.getObjectsID(parent, field);
        return ids.size() == 1 ? ids[0] : -1;
    }

    static std::set<QString> valueNames(AppSettings& store, int object)
    {
        std::set<QString> names;
        for (auto const& [name, value] : store.getValues(object))
            names.insert(name);
        return names;
    }

    static void expectClosed(AppSettings& store)
    {
        EXPECT_EQ(store.createObject(), -1);
        QVariant value;
        EXPECT_FALSE(store.getValue(0, oldID, value));
    }

private:
    test_support::TempFolder files_;
    test_support::TempFolder logs_;
    std::optional<P7::Logger> logger_;
    P7::Logger::Options savedConfig_;
};

} // namespace

// A tree of every kind of entry: values, a single child, a list with a gap, an object linked from two places,
// objects outside the hierarchy and a link to one of them.
TEST_F(OlderSchema, TheTreeReachableFromTheRootIsCarriedOver)
{
    std::string const sizeBytes = variant(QSize(1920, 1080));
    makeOldFile(std::string(hierarchyTable) + valueTable +
                // 6 first hangs outside the tree; its later row puts it under 1.
                parentOf(1, 0) + parentOf(3, 1) + parentOf(4, 1) + parentOf(5, 4) + parentOf(6, 77) + parentOf(6, 1) +
                parentOf(9, 0) +
                // Outside the tree: a chain that ends nowhere and an object that is its own parent.
                parentOf(7, 42) + parentOf(8, 7) + parentOf(42, 99) + parentOf(10, 10) +
                entry(0, "note", variant(QString("root value")), 0) + entry(0, "video", variant(1), 2) +
                entry(1, "fps", variant(30), 0) + entry(1, "name", variant(QString("Kamera \u00fc")), 0) +
                entry(1, "size", sizeBytes, 0) + entry(1, "raw", "X'DEADBEEF'", 0) +
                entry(1, "layers", list({3, -1, 4}), 3) + entry(1, "shared_b", variant(6), 2) +
                entry(3, "opacity", variant(0.5), 0) + entry(4, "child", variant(5), 2) +
                entry(5, "deep", variant(true), 0) + entry(6, "label", variant(QString("shared")), 0) +
                entry(0, "shared_a", variant(6), 2) + entry(7, "lost", variant(1), 0) +
                entry(0, "lost_child", variant(7), 2) + entry(8, "lost_too", variant(2), 0));
    std::string const original = fileBytes(file());

    openStore().reset();

    EXPECT_EQ(fileBytes(backup()), original);
    EXPECT_EQ(sql("PRAGMA user_version; SELECT name FROM sqlite_master WHERE name LIKE '%_table';"), "2\n");
    // root, 1, 3, 4, 5, 6 twice and 7; 9 is in the hierarchy but linked from nowhere.
    EXPECT_EQ(sql("SELECT count(*) FROM object;"
                  "SELECT count(*) FROM object WHERE id NOT IN (SELECT object_id FROM value WHERE name = '" +
                  std::string(oldID) + "');"),
              "8\n0\n");
    EXPECT_EQ(
        sql("SELECT quote(data) FROM value WHERE name = 'raw'; SELECT quote(data) FROM value WHERE name = 'size';"),
        "X'DEADBEEF'\n" + sizeBytes + "\n");

    // A second start reads the converted file as it is.
    auto store = openStore();
    EXPECT_EQ(oldIDOf(*store, 0), 0);
    QVariant value;
    ASSERT_TRUE(store->getValue(0, "note", value));
    EXPECT_EQ(value, QVariant(QString("root value")));

    int const video = onlyChild(*store, 0, "video");
    ASSERT_GT(video, 0);
    EXPECT_EQ(oldIDOf(*store, video), 1);
    auto const values = store->getValues(video);
    EXPECT_EQ(values.at("fps"), QVariant(30));
    EXPECT_EQ(values.at("name"), QVariant(QString("Kamera \u00fc")));
    EXPECT_EQ(values.at("size"), QVariant(QSize(1920, 1080)));

    QVector<int> const layers = store->getObjectsID(video, "layers");
    ASSERT_EQ(layers.size(), 3);
    EXPECT_EQ(layers[1], -1);
    EXPECT_EQ(oldIDOf(*store, layers[0]), 3);
    EXPECT_EQ(oldIDOf(*store, layers[2]), 4);
    ASSERT_TRUE(store->getValue(layers[0], "opacity", value));
    EXPECT_EQ(value, QVariant(0.5));
    int const deep = onlyChild(*store, layers[2], "child");
    EXPECT_EQ(oldIDOf(*store, deep), 5);
    ASSERT_TRUE(store->getValue(deep, "deep", value));
    EXPECT_EQ(value, QVariant(true));

    // Met first below "video", so that link carries the content; the root's later link gets the mark alone.
    int const first = onlyChild(*store, video, "shared_b");
    int const second = onlyChild(*store, 0, "shared_a");
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(oldIDOf(*store, first), 6);
    EXPECT_EQ(oldIDOf(*store, second), 6);
    EXPECT_THAT(valueNames(*store, first), UnorderedElementsAre(oldID, "label"));
    EXPECT_THAT(valueNames(*store, second), ElementsAre(oldID));

    // The link to an object outside the hierarchy is kept, its entries are not.
    int const lost = onlyChild(*store, 0, "lost_child");
    EXPECT_EQ(oldIDOf(*store, lost), 7);
    EXPECT_THAT(valueNames(*store, lost), ElementsAre(oldID));
    store.reset();

    auto const all = records();
    EXPECT_TRUE(hasRecord(all, "INFO", "Started import from version: 1"));
    EXPECT_TRUE(hasRecord(all, "DEBUG", "Loading prev hierarchy objects ID"));
    EXPECT_TRUE(hasRecord(all, "WARNING",
                          "Prev hierarchy has out of hierarchy objects. Count: 4. Piece of settings may be lost!"));
    EXPECT_TRUE(hasRecord(all, "INFO", "Import finished"));
    EXPECT_EQ(test_support::countText(all, "Import finished"), 1u);
    EXPECT_EQ(errorReports(all), 0u);
}

// Bytes that do not say which child is meant are skipped, without failing the rest; a number written as text
// still names its child.
TEST_F(OlderSchema, EntriesThatCannotBeReadAreSkipped)
{
    makeOldFile(std::string(hierarchyTable) + valueTable + parentOf(2, 0) +
                entry(0, "text_child", variant(QString("not a number")), 2) + entry(0, "garbage_child", "X'01'", 2) +
                entry(0, "list_as_child", variant(QVariantList{2, 3}), 2) +
                // A count of 2^31 - 1 ints in eight bytes, and a count of three with one element.
                entry(0, "claimed_huge", "X'7FFFFFFF00000002'", 3) + entry(0, "cut_list", "X'0000000300000002'", 3) +
                entry(0, "empty_list", list({}), 3) + entry(0, "only_gaps", list({-1, -7}), 3) +
                entry(0, "unknown_kind", variant(2), 1) + entry(0, "another_kind", variant(2), 7) +
                entry(0, "fine", variant(1), 0) + entry(0, "number_as_text", variant(QString("2")), 2) +
                entry(2, "x", variant(5), 0));

    auto store = openStore();
    auto const children = store->getChildren(0);
    std::set<QString> fields;
    for (auto const& [field, ids] : children)
        fields.insert(field);
    EXPECT_THAT(fields, UnorderedElementsAre("root", "number_as_text"));
    int const child = onlyChild(*store, 0, "number_as_text");
    EXPECT_EQ(oldIDOf(*store, child), 2);
    EXPECT_THAT(valueNames(*store, child), UnorderedElementsAre(oldID, "x"));
    EXPECT_THAT(valueNames(*store, 0), UnorderedElementsAre(oldID, "fine"));
    store.reset();

    EXPECT_EQ(sql("PRAGMA user_version; SELECT count(*) FROM object;"), "2\n2\n");
    auto const all = records();
    EXPECT_TRUE(hasRecord(all, "INFO", "Import finished"));
    EXPECT_EQ(errorReports(all), 0u);
}

// Links that lead back to an object already converted end there: each gives one more object with the mark only.
TEST_F(OlderSchema, LinksInACircleEnd)
{
    makeOldFile(std::string(hierarchyTable) + valueTable + parentOf(1, 0) + parentOf(2, 1) +
                entry(0, "a", variant(1), 2) + entry(1, "b", variant(2), 2) + entry(2, "back", variant(1), 2) +
                entry(2, "itself", list({2}), 3) + entry(2, "y", variant(3), 0));

    auto store = openStore();
    int const one = onlyChild(*store, 0, "a");
    int const two = onlyChild(*store, one, "b");
    EXPECT_EQ(oldIDOf(*store, two), 2);
    int const back = onlyChild(*store, two, "back");
    int const itself = onlyChild(*store, two, "itself");
    EXPECT_EQ(oldIDOf(*store, back), 1);
    EXPECT_EQ(oldIDOf(*store, itself), 2);
    EXPECT_THAT(valueNames(*store, back), ElementsAre(oldID));
    EXPECT_THAT(valueNames(*store, itself), ElementsAre(oldID));
    EXPECT_THAT(store->getChildren(back), IsEmpty());
    store.reset();
    EXPECT_EQ(sql("SELECT count(*) FROM object;"), "5\n");
}

// Without one of the old tables (or both) the old tree is gone: what remains is the root with its mark.
TEST_F(OlderSchema, AFileWithoutAnOldTableConvertsToTheRootAlone)
{
    std::string const rootEntries = entry(0, "fps", variant(30), 0) + entry(0, "video", variant(1), 2);
    struct Case
    {
        char const* name;
        std::string statements;
    } const cases[] = {
        {"no hierarchy_table", valueTable + rootEntries},
        {"no value_table", hierarchyTable + parentOf(1, 0)},
        {"neither", "CREATE TABLE unrelated(x);"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(file());
        makeOldFile(c.statements);

        auto store = openStore();
        EXPECT_EQ(oldIDOf(*store, 0), 0);
        store.reset();

        EXPECT_EQ(sql("PRAGMA user_version; SELECT * FROM object; SELECT name FROM value;"
                      "SELECT name FROM sqlite_master WHERE name LIKE '%_table';"),
                  "2\n0|root|0|0\n" + std::string(oldID) + "\n");
    }
    auto const all = records();
    EXPECT_EQ(test_support::countText(all, "Import finished"), std::size(cases));
    EXPECT_EQ(errorReports(all), 0u);
}

// A table that is there but cannot be read is no empty table: the opening stops before anything is dropped, the
// file keeps its old tables and version for the next start, and the backup holds the file as it was.
TEST_F(OlderSchema, AnOldTableThatCannotBeReadStopsTheOpening)
{
    // A view whose every read fails with "integer overflow" (an error that is not one of the reported ones).
    auto failing = [](std::string const& name, std::string const& columns) {
        return "CREATE TABLE " + name + "_rows(" + columns + "); INSERT INTO " + name +
               "_rows DEFAULT VALUES; CREATE VIEW " + name + " AS SELECT * FROM " + name +
               "_rows WHERE abs(-9223372036854775808);";
    };
    std::string const values = valueTable + entry(0, "fps", variant(30), 0);
    struct Case
    {
        char const* name;
        std::string statements;
        char const* message;
    } const cases[] = {
        {"hierarchy_table", failing("hierarchy_table", "object_id, parent_id") + values,
         "Failure read prev hierarchy table: integer overflow"},
        {"value_table",
         hierarchyTable + parentOf(1, 0) + failing("value_table", "object_id, field_name, value, content_type"),
         "Failure read prev value table: integer overflow"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(file());
        makeOldFile(c.statements);
        std::string const original = fileBytes(file());
        std::string const dump = sql(".dump");
        {
            auto store = openStore();
            expectClosed(*store);
        }
        EXPECT_EQ(sql(".dump"), dump);
        EXPECT_EQ(sql("PRAGMA user_version;"), "1\n");
        EXPECT_EQ(fileBytes(backup()), original);
        auto const all = records();
        EXPECT_TRUE(hasRecord(all, "ERROR", c.message));
        EXPECT_FALSE(hasRecord(all, "INFO", "Import finished"));
        restartLog();
    }
}

// Without its backup the conversion does not start: the file is left exactly as it was, and converts once the
// backup can be made.
TEST_F(OlderSchema, ABackupThatCannotBeMadeLeavesTheFileAsItWas)
{
    makeOldFile(std::string(hierarchyTable) + valueTable + parentOf(1, 0) + entry(0, "video", variant(1), 2) +
                entry(1, "fps", variant(30), 0));
    std::string const original = fileBytes(file());
    fs::create_directory(backup());
    {
        auto store = openStore();
        expectClosed(*store);
    }
    EXPECT_EQ(fileBytes(file()), original);
    EXPECT_FALSE(fs::exists(file().string() + "-wal"));
    auto all = records();
    EXPECT_TRUE(hasRecord(all, "ERROR", "Failure make copy of DB file"));
    EXPECT_FALSE(hasRecord(all, "TRACE", "Made copy of DB file"));
    EXPECT_FALSE(hasRecord(all, "INFO", "Started import from version: 1"));

    restartLog();
    fs::remove(backup());
    auto store = openStore();
    QVariant fps;
    EXPECT_TRUE(store->getValue(onlyChild(*store, 0, "video"), "fps", fps));
    EXPECT_EQ(fps, QVariant(30));
    store.reset();
    EXPECT_EQ(fileBytes(backup()), original);
    EXPECT_EQ(sql("PRAGMA user_version;"), "2\n");
    all = records();
    EXPECT_TRUE(hasRecord(all, "TRACE", "Made copy of DB file"));
    EXPECT_TRUE(hasRecord(all, "INFO", "Import finished"));
}
