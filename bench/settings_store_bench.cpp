// The settings store against the sqlite3 C API doing the same work on the same kind of file in the same run:
// 10,000 setValue calls, and loading a tree of 200 boxes with 4 layers each the way persistent objects load
// (getChildren and getValues, object by object).
//
// The baseline keeps one prepared statement per query, reuses it with reset and bind, and runs all its work in
// one transaction. The store prepares every statement anew, takes its mutex per call and, outside a transaction,
// commits every write on its own; the "InTransaction" line shows the store with one transaction around the run.

#include "bench/timing_reporter.h"
#include "libcore/data_storing/app_settings.h"

#include <QByteArray>
#include <QDataStream>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Times two jobs on the settings store and on the raw sqlite3 API, then prints each store time
// beside its baseline. Both sides get the same input from shared helpers: writesFor makes the
// values for the write runs, and buildTree makes the file for the load runs. Each benchmark takes
// a database file of its own from storePath and does its setup before the timed loop. The load
// runs count objects and values in Loaded, and a wrong object count turns the result into an
// error. printComparison finds the times by benchmark name, so the registered names and its table
// must agree.
constexpr int setValueCalls = 10000;
constexpr int objectsWritten = 100;
constexpr int boxCount = 200;
constexpr int layersPerBox = 4;

// A folder under the temporary folder for the run's files, removed at exit.
fs::path const& workFolder()
{
    // Made on the first call and destroyed after main returns, so databases must be closed by
    // then. If the constructor throws, the next call tries again.
    static struct Folder
    {
        Folder()
        {
            // mkdtemp writes the real name over the six X characters, so it needs a writable
            // buffer, and the pattern afterwards holds the folder's path.
            std::string pattern = (fs::temp_directory_path() / "vz-settings-bench.XXXXXX").string();
            if (!mkdtemp(pattern.data()))
                throw std::runtime_error("cannot create a temporary folder");
            path = pattern;
        }
        ~Folder()
        {
            // The error_code overload keeps a failed removal from throwing out of a destructor.
            std::error_code ec;
            fs::remove_all(path, ec);
        }
        fs::path path;
    } folder;
    return folder.path;
}

// Gives a path with no database behind it. Call it once per benchmark call and before opening the
// file: a second call with the same name deletes what was built there, which is why the load
// benchmarks keep the result in a variable.
QString storePath(char const* name)
{
    fs::path const path = workFolder() / name;
    // The library may call a benchmark function several times, so an earlier call's file can still
    // be there. The write-ahead log and its shared memory file go with it, since a log left behind
    // belongs to the old database.
    for (char const* suffix : {"", "-wal", "-shm"})
        fs::remove(path.string() + suffix);
    return QString::fromStdString(path.string());
}

// The values written: names and values as settings groups have them, half numbers, half texts.
struct Write
{
    int object;
    QString name;
    QVariant value;
};

// Spreads the calls evenly over the objects, and no pair of object and key occurs twice. With 100
// objects, call 101 writes the number 101 to objects[1] under key_1, and call 9999 writes to
// objects[99] under key_99. The list must not be empty, as its size is the divisor.
std::vector<Write> writesFor(std::vector<int> const& objects)
{
    std::vector<Write> writes;
    writes.reserve(setValueCalls);
    for (int i = 0; i < setValueCalls; ++i) {
        QVariant value = i % 2 ? QVariant(i) : QVariant(QStringLiteral("value number %1").arg(i));
        writes.push_back({objects[i % objects.size()], QStringLiteral("key_%1").arg(i / objects.size()), value});
    }
    return writes;
}

QByteArray serialize(QVariant const& value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The version fixes the byte format whatever the Qt library's default is; deserialize must set
    // the same one.
    stream.setVersion(QDataStream::Qt_5_15);
    stream << value;
    return bytes;
}

QVariant deserialize(void const* data, int size)
{
    // Wraps sqlite's buffer without copying it. That buffer lasts only until the statement is
    // stepped or reset, so the value is read out in full before returning.
    QByteArray const bytes = QByteArray::fromRawData(static_cast<char const*>(data), size);
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_5_15);
    QVariant value;
    stream >> value;
    return value;
}

// A raw connection on a file with the store's schema and pragmas.
class RawDatabase
{
public:
    explicit RawDatabase(QString const& path)
    {
        // The store creates the schema; the raw side then works on a file it made.
        {
            // The inner scope closes the store before the raw connection opens the file.
            core::data_storing::AppSettings schema(path, vz::log::Channel::Settings);
        }
        if (sqlite3_open(path.toUtf8().constData(), &db_) != SQLITE_OK)
            throw std::runtime_error("cannot open the baseline file");
        // WAL mode is stored in the file, but the other three settings belong to a connection and
        // would otherwise stay at sqlite's defaults here.
        exec("PRAGMA journal_mode = wal; PRAGMA foreign_keys = on; PRAGMA recursive_triggers = on;"
             "PRAGMA synchronous = 1;");
    }
    // sqlite3_close refuses to close while prepared statements remain, so callers finalize theirs
    // before this object goes.
    ~RawDatabase() { sqlite3_close(db_); }

    void exec(char const* sql)
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("baseline: ") + sqlite3_errmsg(db_));
    }
    // The caller owns the returned statement and must finalize it.
    sqlite3_stmt* prepare(char const* sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("baseline: ") + sqlite3_errmsg(db_));
        return statement;
    }
    int insertObject(int parent, char const* field, int index)
    {
        sqlite3_stmt* const statement =
            prepare("INSERT INTO object(field_name, item_index, parent_id) VALUES(?1, ?2, ?3);");
        // SQLITE_STATIC makes sqlite keep the pointer and not copy the text; field outlives the
        // statement, which is finalized below.
        sqlite3_bind_text(statement, 1, field, -1, SQLITE_STATIC);
        sqlite3_bind_int(statement, 2, index);
        sqlite3_bind_int(statement, 3, parent);
        sqlite3_step(statement);
        sqlite3_finalize(statement);
        // The rowid of the new row serves as the object's id for later values and children.
        return static_cast<int>(sqlite3_last_insert_rowid(db_));
    }

private:
    sqlite3* db_ = nullptr;
};

void BM_Store_SetValue(benchmark::State& state, bool inTransaction)
{
    core::data_storing::AppSettings store(storePath("store_set.db"), vz::log::Channel::Settings);
    std::vector<int> objects;
    for (int i = 0; i < objectsWritten; ++i)
        objects.push_back(store.createAndAppendObject(0, QStringLiteral("objects")));
    auto const writes = writesFor(objects);
    for (auto _ : state) {
        // Begin and commit lie inside the timed loop, so their cost counts towards the 10,000
        // calls.
        if (inTransaction)
            store.beginTransaction();
        for (auto const& write : writes) {
            if (!store.setValue(write.object, write.name, write.value)) {
                state.SkipWithError("setValue failed");
                return;
            }
        }
        if (inTransaction)
            store.commitTransaction();
    }
    state.SetItemsProcessed(state.iterations() * setValueCalls);
}

void BM_Sqlite_SetValue(benchmark::State& state)
{
    RawDatabase db(storePath("raw_set.db"));
    std::vector<int> objects;
    for (int i = 0; i < objectsWritten; ++i)
        objects.push_back(db.insertObject(0, "objects", i));
    auto const writes = writesFor(objects);
    sqlite3_stmt* const insert = db.prepare("INSERT OR REPLACE INTO value(object_id, name, data) VALUES(?1, ?2, ?3);");
    for (auto _ : state) {
        db.exec("BEGIN;");
        for (auto const& write : writes) {
            // Serializing is part of the timed work. The bytes are bound without a copy, so they
            // must live until sqlite3_step has returned.
            QByteArray const data = serialize(write.value);
            // sqlite rejects new bindings on a statement that has been stepped and not reset.
            sqlite3_reset(insert);
            sqlite3_bind_int(insert, 1, write.object);
            // The length is in bytes and QString holds UTF-16, so key_12 with its 6 characters
            // gives 12.
            sqlite3_bind_text16(insert, 2, write.name.constData(), write.name.size() * 2, SQLITE_STATIC);
            sqlite3_bind_blob(insert, 3, data.constData(), data.size(), SQLITE_STATIC);
            if (sqlite3_step(insert) != SQLITE_DONE) {
                state.SkipWithError("insert failed");
                break;
            }
        }
        db.exec("COMMIT;");
    }
    sqlite3_finalize(insert);
    state.SetItemsProcessed(state.iterations() * setValueCalls);
}

// The values of a box and of a layer, shaped like those the scene model keeps.
std::vector<std::pair<QString, QVariant>> boxValues(int box)
{
    return {{"name", QStringLiteral("Scene %1").arg(box + 1)},
            {"pip_type", 0},
            {"muted", false},
            {"blur", 0.0},
            {"lower_third_enabled", false},
            {"lower_third_text", QString()},
            {"thumbnail_path", QStringLiteral("/home/user/thumbs/%1.png").arg(box)},
            {"transition", 1},
            {"transition_duration", 800},
            {"tool", 0},
            {"object_order", QStringList{"text", "time"}},
            {"version", 3}};
}

// Depends only on the layer's place in its box, so layer 2 has the same 20 values in every box.
std::vector<std::pair<QString, QVariant>> layerValues(int layer)
{
    return {{"geometry", QRectF(0.1 * layer, 0.1, 0.5, 0.5)},
            {"opacity", 100},
            {"locked", false},
            {"visible", true},
            {"rounded_corners", 0},
            {"source_type", 2},
            {"source_id", QStringLiteral("camera-%1").arg(layer)},
            {"palette_brightness", 0.0},
            {"palette_contrast", 1.0},
            {"palette_saturation", 1.0},
            {"zoom", 1.0},
            {"rotation", 0},
            {"mirror_h", false},
            {"mirror_v", false},
            {"scale_mode", 0},
            {"chroma_enabled", false},
            {"chroma_color", QStringLiteral("#00ff00")},
            {"volume", 1.0},
            {"audio_muted", false},
            {"native_size", QSize(1280, 720)}};
}

// Builds the tree through the store: root -> "box_collection" -> "boxes"[200] -> "layers"[4].
void buildTree(QString const& path)
{
    core::data_storing::AppSettings store(path, vz::log::Channel::Settings);
    // One transaction spares a commit for each of the 1,001 objects and 18,402 values (2 + 200 x
    // 12 + 800 x 20). The store closes on return, before the caller opens the file again.
    store.beginTransaction();
    int const collection = store.createAndAppendObject(0, QStringLiteral("box_collection"));
    store.setValue(collection, QStringLiteral("live_box"), 1);
    store.setValue(collection, QStringLiteral("preview_box"), 2);
    for (int b = 0; b < boxCount; ++b) {
        int const box = store.createAndAppendObject(collection, QStringLiteral("boxes"));
        for (auto const& [name, value] : boxValues(b))
            store.setValue(box, name, value);
        for (int l = 0; l < layersPerBox; ++l) {
            int const layer = store.createAndAppendObject(box, QStringLiteral("layers"));
            for (auto const& [name, value] : layerValues(l))
                store.setValue(layer, name, value);
        }
    }
    store.commitTransaction();
}

// What a load leaves in memory: every object's values and child lists, object by object.
struct Loaded
{
    std::size_t objects = 0;
    std::size_t values = 0;
};

// Walks the tree depth first and counts the given object itself, so the root is included.
void loadWithStore(core::data_storing::AppSettings& store, int object, Loaded& loaded)
{
    auto const values = store.getValues(object);
    auto const children = store.getChildren(object);
    ++loaded.objects;
    loaded.values += values.size();
    for (auto const& [field, ids] : children) {
        if (object == 0 && field == QLatin1String("root"))
            continue;
        for (int id : ids) {
            // Only positive ids name an object to go down to; other entries in a list are skipped.
            if (id > 0)
                loadWithStore(store, id, loaded);
        }
    }
}

void BM_Store_LoadTree(benchmark::State& state)
{
    QString const path = storePath("store_tree.db");
    buildTree(path);
    core::data_storing::AppSettings store(path, vz::log::Channel::Settings);
    Loaded loaded;
    for (auto _ : state) {
        // Cleared for each iteration, so the totals describe one load and not the sum of all.
        loaded = {};
        loadWithStore(store, 0, loaded);
        benchmark::DoNotOptimize(loaded);
    }
    // Root, collection, 200 boxes and 800 layers make 2 + 200 x (1 + 4) = 1002 objects.
    if (loaded.objects != 2 + boxCount * (1 + layersPerBox))
        state.SkipWithError("the tree did not load whole");
    state.counters["objects"] = static_cast<double>(loaded.objects);
    state.counters["values"] = static_cast<double>(loaded.values);
}

// Borrows its two statements; the benchmark that prepared them finalizes them. The maps are local
// to each call, so they survive the recursion while the statements are bound to other objects.
struct RawLoader
{
    sqlite3_stmt* values;
    sqlite3_stmt* children;

    void load(int object, Loaded& loaded)
    {
        std::map<QString, QVariant> read;
        sqlite3_reset(values);
        sqlite3_bind_int(values, 1, object);
        while (sqlite3_step(values) == SQLITE_ROW) {
            // The byte count is halved to get characters. QString copies the text, which the next
            // step would invalidate.
            QString const name(static_cast<QChar const*>(sqlite3_column_text16(values, 0)),
                               sqlite3_column_bytes16(values, 0) / 2);
            read[name] = deserialize(sqlite3_column_blob(values, 1), sqlite3_column_bytes(values, 1));
        }
        std::map<QString, QVector<int>> lists;
        sqlite3_reset(children);
        sqlite3_bind_int(children, 1, object);
        while (sqlite3_step(children) == SQLITE_ROW) {
            QString const field(static_cast<QChar const*>(sqlite3_column_text16(children, 1)),
                                sqlite3_column_bytes16(children, 1) / 2);
            int const index = sqlite3_column_int(children, 2);
            QVector<int>& ids = lists[field];
            // Rows come with the highest index first, so the first row of a field sizes its list
            // once. Index 3 on an empty list inserts four entries of -1, and the rows for 3 down
            // to 0 then fill them. An index without a row stays -1 and is skipped below.
            if (index >= ids.size())
                ids.insert(ids.size(), index + 1 - ids.size(), -1);
            ids[index] = sqlite3_column_int(children, 0);
        }
        ++loaded.objects;
        loaded.values += read.size();
        for (auto const& [field, ids] : lists) {
            if (object == 0 && field == QLatin1String("root"))
                continue;
            for (int id : ids) {
                if (id > 0)
                    load(id, loaded);
            }
        }
    }
};

void BM_Sqlite_LoadTree(benchmark::State& state)
{
    QString const path = storePath("raw_tree.db");
    buildTree(path);
    RawDatabase db(path);
    // Each call reads its rows to the end before going down a level, so one pair of statements serves all.
    RawLoader loader{db.prepare("SELECT name, data FROM value WHERE object_id = ?1;"),
                     db.prepare("SELECT id, field_name, item_index FROM object WHERE parent_id == ?1 AND "
                                "field_name NOT NULL ORDER BY item_index DESC;")};
    Loaded loaded;
    for (auto _ : state) {
        loaded = {};
        // One transaction spans the whole load, so the queries do not each open and close a read
        // transaction of their own.
        db.exec("BEGIN;");
        loader.load(0, loaded);
        db.exec("COMMIT;");
        benchmark::DoNotOptimize(loaded);
    }
    // Must come before db is destroyed, as its destructor closes the connection.
    sqlite3_finalize(loader.values);
    sqlite3_finalize(loader.children);
    if (loaded.objects != 2 + boxCount * (1 + layersPerBox))
        state.SkipWithError("the tree did not load whole");
    state.counters["objects"] = static_cast<double>(loaded.objects);
    state.counters["values"] = static_cast<double>(loaded.values);
}

// With an empty capture name the library would call this "BM_Store_SetValue/". Name sets the exact
// text that printComparison looks up and tells the two variants apart.
BENCHMARK_CAPTURE(BM_Store_SetValue, , false)->Name("BM_Store_SetValue")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Store_SetValue, , true)->Name("BM_Store_SetValueInTransaction")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_SetValue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Store_LoadTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_LoadTree)->Unit(benchmark::kMillisecond);

void printComparison(bench::TimingReporter const& reporter)
{
    struct Line
    {
        char const* measured;
        char const* baseline;
        char const* work;
        double operations; // per benchmark iteration
        char const* unit;
    } const lines[] = {
        {"BM_Store_SetValue", "BM_Sqlite_SetValue", "setValue", setValueCalls, "us per call"},
        {"BM_Store_SetValueInTransaction", "BM_Sqlite_SetValue", "setValue in one transaction", setValueCalls,
         "us per call"},
        {"BM_Store_LoadTree", "BM_Sqlite_LoadTree", "load 200 boxes x 4 layers", 1, "us per tree"},
    };
    std::printf("\n%-30s %16s %16s %8s\n", "work", "store", "sqlite3 C API", "ratio");
    for (auto const& line : lines) {
        // Microseconds per operation: 0.05 s for an iteration of 10,000 calls gives 5 us per call.
        // The tree line has one operation, so it shows the whole load.
        double const measured = reporter.seconds(line.measured) * 1e6 / line.operations;
        double const baseline = reporter.seconds(line.baseline) * 1e6 / line.operations;
        // A line needs a time from both sides; this also keeps the ratio from dividing by zero.
        if (measured <= 0.0 || baseline <= 0.0)
            continue;
        // A ratio above 1 means the store is slower: 10 us against 4 us prints 2.50.
        std::printf("%-30s %12.2f us %12.2f us %8.2f  (%s)\n", line.work, measured, baseline, measured / baseline,
                    line.unit);
    }
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, printComparison);
}
