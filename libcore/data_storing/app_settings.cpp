#include "libcore/data_storing/app_settings.h"

#include "libcore/data_storing/older_schema.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/misc/files.h"
#include "libcore/misc/helpers/action_guard.h"
#include "libcore/sqlite_settings/common/integrity.h"
#include "libcore/sqlite_settings/common/savepoint.h"
#include "libcore/sqlite_settings/connection.h"
#include "libcore/sqlite_settings/query_state.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <climits>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

namespace core::data_storing {

namespace {

using rsqlite::Error;
using rsqlite::IQueryState;
using sqlite_common::Integrity;

// SQLite's primary result codes that mean the file is in trouble rather than the request.
constexpr int busyCode = 5;
constexpr int corruptCode = 11;
constexpr int notADatabaseCode = 26;

constexpr int integrityMessages = 100;
constexpr int pageSize = 16384;
constexpr int schemaVersion = 2;
constexpr int olderSchemaVersion = 1;

// A list longer than this is no list the program wrote: a damaged or hand-edited file. Its entries beyond the
// limit are not read, so that one bad row cannot ask for gigabytes.
constexpr qint64 maxListIndex = qint64(1) << 20;

char const* const schemaStatements[] = {
    "CREATE TABLE IF NOT EXISTS object(id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,field_name TEXT,"
    "item_index INTEGER NOT NULL,parent_id INT NOT NULL REFERENCES object(id) ON DELETE CASCADE);",
    "CREATE TABLE IF NOT EXISTS value(id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,object_id INTEGER NOT NULL "
    "REFERENCES object(id) ON DELETE CASCADE,name TEXT NOT NULL,data BLOB);",
    "CREATE UNIQUE INDEX IF NOT EXISTS object_field_uniqueness ON object(field_name, item_index, parent_id);",
    "CREATE UNIQUE INDEX IF NOT EXISTS value_field_uniqueness ON value(object_id, name);",
    // A parent's lists are looked up by parent and field (every read and store of a list, the children of an
    // object, the cascade of a deleted object to its children); the uniqueness index leads with the field name and
    // left each lookup a walk over that field's rows of every parent, so that saving a layer cost as much as there
    // were layers. Only an index is added: files of older versions open as they are and get it here.
    "CREATE INDEX IF NOT EXISTS object_parent_lists ON object(parent_id, field_name, item_index);",
    "INSERT OR IGNORE INTO object(id, field_name, item_index, parent_id) VALUES (0, \"root\", 0, 0);",
};

constexpr char rootStatement[] =
    "INSERT OR IGNORE INTO object(id, field_name, item_index, parent_id) VALUES (0, \"root\", 0, 0);";

QByteArray serialize(QVariant const& value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    stream << value;
    return bytes;
}

// Bytes that do not hold a whole QVariant are no value: the caller keeps its default.
bool deserialize(QByteArray const& bytes, QVariant& value)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_5_15);
    QVariant read;
    stream >> read;
    if (stream.status() != QDataStream::Ok)
        return false;
    value = std::move(read);
    return true;
}

// Writes the identifier at its index, growing the list with gaps.
void placeAt(QVector<int>& ids, qint64 index, int id)
{
    if (index >= ids.size())
        ids.insert(ids.size(), static_cast<int>(index + 1 - ids.size()), -1);
    ids[static_cast<int>(index)] = id;
}

bool isListIndex(qint64 index)
{
    return index >= 0 && index < maxListIndex;
}

} // namespace

#define VZ_STORE_LOG(level) P7::LogWrapper(P7::level, moduleName, __LINE__, __FILE__, __func__).textStream()

struct AppSettings::Impl
{
    void open(QString const& path);
    bool openFile(QString const& path);

    // The writes the conversion of the older schema shares with the public operations; the caller holds the
    // mutex, or the store is still opening.
    int createObject();
    bool setObjectsID(int parent, QString const& field, QVector<int> const& ids, bool deleting);
    bool writeValue(int object, QString const& name, QByteArray const& data);
    struct OlderSchemaAccess;

    // Only the first report of the store's life is written.
    void reportError()
    {
        if (errorReported)
            return;
        VZ_STORE_LOG(Error) << "Error in app settings";
        VZ_STORE_LOG(Error) << "Error message: " << connection.lastErrorMessage();
        VZ_STORE_LOG(Info) << "Error sent";
        errorReported = true;
    }

    // Reports the failures that concern the file, and tells whether the call succeeded.
    bool ok(Error error)
    {
        if (error.failed() &&
            (error.code() == busyCode || error.code() == corruptCode || error.code() == notADatabaseCode))
            reportError();
        return error.succeeded();
    }

    bool run(char const* sql) { return ok(connection.executeSQL(sql)); }

    template <std::size_t N> std::shared_ptr<IQueryState> prepare(char const (&sql)[N])
    {
        return prepared(sql, static_cast<int>(N));
    }

    // The statement of the text, prepared once and kept: preparing every statement anew took a third of the time
    // of a large import. The object handed out is the kept statement; when it is released the statement is reset
    // and its parameters cleared, so that it holds no read open and points at no caller's text, and it is ready
    // for the next call. The same text asked for while its statement is out gets a statement of its own. The
    // caller holds the store's mutex (or the store is opening) for as long as it uses the object.
    std::shared_ptr<IQueryState> prepared(char const* sql, int byteLength)
    {
        std::shared_ptr<Kept>& kept = statements[std::string(sql, std::size_t(byteLength - 1))];
        if (!kept)
            kept = std::make_shared<Kept>();
        if (kept->inUse)
            return connection.prepareSQL(sql, byteLength);
        if (!kept->query || kept->query->error().failed())
            kept->query = connection.prepareSQL(sql, byteLength);
        // A preparation that failed is not kept: it is tried again on the next call.
        if (kept->query->error().failed())
            return std::exchange(kept->query, nullptr);
        kept->inUse = true;
        return std::shared_ptr<IQueryState>(kept->query.get(), [kept](IQueryState* query) {
            query->reset();
            query->clearBindings();
            kept->inUse = false;
        });
    }

    // Statements must go before their connection closes.
    void closeConnection()
    {
        statements.clear();
        connection.close();
    }

    bool runKept(char const* sql)
    {
        auto const query = prepared(sql, int(std::strlen(sql)) + 1);
        return ok(query->error()) && stepDone(*query);
    }

    // A statement that was prepared and is to run to its end.
    bool stepDone(IQueryState& query)
    {
        Error const code = query.step();
        return ok(code) && code.isDone();
    }

    // The new object's identifier after an insert; -1 when it does not fit the interface's int.
    static int insertedID(IQueryState const& query)
    {
        qint64 const id = query.lastInsertRowID();
        return id >= 0 && id <= INT_MAX ? static_cast<int>(id) : -1;
    }

    // Runs the block inside the savepoint "osp"; a failing block leaves no trace and no savepoint behind.
    template <typename Block> bool inSavepoint(Block&& block)
    {
        sqlite_common::Savepoint savepoint("osp", [this](char const* sql) { return runKept(sql); });
        return savepoint.isOpen() && block() && savepoint.release();
    }

    struct Kept
    {
        std::shared_ptr<IQueryState> query;
        bool inUse = false;
    };

    vz::log::Channel moduleName = vz::log::Channel::Settings;
    rsqlite::Connection connection;
    std::unordered_map<std::string, std::shared_ptr<Kept>> statements;
    bool errorReported = false;
    // The thread that began the open transaction; meaningless while none is open.
    std::thread::id transactionThread;
};

struct AppSettings::Impl::OlderSchemaAccess final : IOlderSchemaStore
{
    explicit OlderSchemaAccess(Impl& store) : store(store) {}
    rsqlite::Connection& connection() override { return store.connection; }
    vz::log::Channel moduleName() const override { return store.moduleName; }
    bool succeeded(Error error) override { return store.ok(error); }
    bool errorReported() const override { return store.errorReported; }
    int createObject() override { return store.createObject(); }
    bool linkObjects(int parent, QString const& field, QVector<int> const& ids) override
    {
        return store.setObjectsID(parent, field, ids, false);
    }
    bool writeValue(int object, QString const& name, QByteArray const& data) override
    {
        return store.writeValue(object, name, data);
    }
    bool setValue(int object, QString const& name, QVariant const& value) override
    {
        return store.writeValue(object, name, serialize(value));
    }

    Impl& store;
};

void AppSettings::Impl::open(QString const& path)
{
    // Undo actions run front to back: each is put at the front, so they run in reverse order of registration.
    misc::helpers::ActionGuard undo;
    undo.actions.push_front([this] { reportError(); });

    if (!openFile(path))
        return;
    undo.actions.push_front([this] { closeConnection(); });

    VZ_STORE_LOG(Trace) << "Settings pragmas";
    // The page size goes first: it only takes effect while the file is still empty, and switching to the
    // write-ahead log writes the first page.
    if (!ok(connection.setNumberInPragma(rsqlite::NumericalPragmas::PageSize, pageSize)) ||
        !ok(connection.setJournalMode(rsqlite::JournalMode::Wal)) ||
        !ok(connection.setPragmaEnabled(rsqlite::EnablingPragmas::ForeignKeys, true)) ||
        !ok(connection.setPragmaEnabled(rsqlite::EnablingPragmas::RecursiveTriggers, true)) ||
        !ok(connection.setSynchronous(rsqlite::Synchronous::Normal)))
        return;

    if (!ok(connection.beginTransaction()))
        return;

    VZ_STORE_LOG(Trace) << "Initialization of DB structure";
    for (char const* statement : schemaStatements) {
        if (!run(statement))
            return;
    }

    int version = 0;
    if (!ok(connection.numberInPragma(rsqlite::NumericalPragmas::UserVersion, version)))
        return;
    if (version == olderSchemaVersion) {
        VZ_STORE_LOG(Info) << "Started import from version: " << version;
        OlderSchemaAccess access(*this);
        if (!convertOlderSchema(access))
            return;
    }

    VZ_STORE_LOG(Trace) << "Deletion of unreferenced objects";
    if (!run("DELETE FROM object WHERE field_name IS NULL AND id != 0;"))
        VZ_STORE_LOG(Warning) << "Failure delete unreferenced objects";

    VZ_STORE_LOG(Trace) << "Set user version";
    if (!ok(connection.setNumberInPragma(rsqlite::NumericalPragmas::UserVersion, schemaVersion)))
        return;
    if (!ok(connection.commitTransaction()))
        return;

    undo.clear();
    VZ_STORE_LOG(Info) << "Initialized";
}

bool AppSettings::Impl::openFile(QString const& path)
{
    VZ_STORE_LOG(Trace) << "Opening DB file: " << path;

    QFileInfo const file(path);
    if (!file.exists() && !file.absoluteDir().exists()) {
        QString const folder = file.absoluteDir().absolutePath();
        VZ_STORE_LOG(Warning) << "Folder is not exists: " << folder;
        if (!misc::createFolder(folder)) {
            VZ_STORE_LOG(Critical) << "Failure to create folder";
            return false;
        }
    }

    if (!ok(connection.open(path)))
        return false;
    misc::helpers::ActionGuard closeOnFailure;
    closeOnFailure.actions.push_front([this] { closeConnection(); });

    Error checkError = Error::NoError;
    auto const verdict = static_cast<Integrity>(connection.integrityCheck(nullptr, &checkError, integrityMessages));
    if (verdict == Integrity::Damaged) {
        VZ_STORE_LOG(Warning) << "File corrupted";
        closeConnection();
        // The damaged file is the only copy of the user's settings: when it cannot be set aside, it stays where
        // it is and the store does not open, rather than deleting it.
        if (!rsqlite::markFileAs(path, QStringLiteral("-corrupted"))) {
            VZ_STORE_LOG(Warning) << "Failure mark file as corrupted";
            return false;
        }
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            VZ_STORE_LOG(Error) << "Failure remove corrupted DB file";
            return false;
        }
        if (!ok(connection.open(path)))
            return false;
    } else if (verdict == Integrity::Undetermined) {
        // Busy, out of memory, an I/O error: no verdict on the file, which is kept. What follows fails on its
        // own if the file cannot be used.
        VZ_STORE_LOG(Warning) << "Integrity check gave no verdict, code: " << checkError.code();
    }

    int version = 0;
    if (!ok(connection.numberInPragma(rsqlite::NumericalPragmas::UserVersion, version)))
        return false;

    if (version == olderSchemaVersion) {
        VZ_STORE_LOG(Trace) << "Version: " << version << " making copy of DB file";
        closeConnection();
        QString const backup = path + QStringLiteral("-backup");
        VZ_STORE_LOG(Trace) << "Backup file path: " << backup;
        QFile::remove(backup);
        // The conversion rewrites the only copy of the user's older settings: without a backup it does not
        // start, and the file stays at version 1 for the next start.
        if (!QFile::copy(path, backup)) {
            VZ_STORE_LOG(Error) << "Failure make copy of DB file";
            return false;
        }
        VZ_STORE_LOG(Trace) << "Made copy of DB file";
        if (!ok(connection.open(path)))
            return false;
    }

    if (version > schemaVersion) {
        VZ_STORE_LOG(Info) << "User version from future: " << version;
        closeConnection();
        // A newer program's file must come back to it unchanged: when it cannot be set aside, the store does not
        // open rather than downgrade it in place.
        if (!rsqlite::markFileAs(path, QStringLiteral("-from_future_") + QString::number(version))) {
            VZ_STORE_LOG(Error) << "Failure mark file as from future";
            return false;
        }
        if (!ok(connection.open(path)))
            return false;
    }

    VZ_STORE_LOG(Trace) << "DB file is open";
    closeOnFailure.clear();
    return true;
}

AppSettings::AppSettings(QString const& path, vz::log::Channel moduleName) : d(std::make_unique<Impl>())
{
    d->moduleName = moduleName;
    d->open(path);
}

AppSettings::~AppSettings()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    vz::log::Channel const moduleName = d->moduleName;
    VZ_STORE_LOG(Trace) << "Destructor";
    d->connection.executeSQL("VACUUM;");
    d->closeConnection();
    VZ_STORE_LOG(Info) << "Uninitialized";
}

int AppSettings::createObject()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return d->createObject();
}

int AppSettings::Impl::createObject()
{
    auto const query = prepare("INSERT INTO object(item_index, parent_id) VALUES(0, 0);");
    if (!ok(query->error()) || !stepDone(*query))
        return -1;
    return insertedID(*query);
}

int AppSettings::createAndAppendObject(int parent, QString const& field)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto const query = d->prepare("INSERT INTO object(field_name, item_index, parent_id) VALUES(?1, (SELECT "
                                  "ifnull(MAX(item_index) + 1, 0) FROM object WHERE field_name = ?1 AND parent_id = "
                                  "?2), ?2)");
    if (!d->ok(query->error()) || !d->ok(query->bindText(1, field)) || !d->ok(query->bindInt(2, parent)) ||
        !d->stepDone(*query))
        return -1;
    return Impl::insertedID(*query);
}

QVector<int> AppSettings::getObjectsID(int parent, QString const& field)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto const query = d->prepare(
        "SELECT id, item_index FROM object WHERE parent_id = ?1 AND field_name = ?2 ORDER BY item_index DESC");
    if (!d->ok(query->error()) || !d->ok(query->bindInt(1, parent)) || !d->ok(query->bindText(2, field)))
        return {};
    QVector<int> ids;
    Error code = query->step();
    for (; code.hasRow(); code = query->step()) {
        qint64 const index = query->columnInt64(1);
        if (isListIndex(index))
            placeAt(ids, index, query->columnInt(0));
    }
    if (!d->ok(code) || !code.isDone())
        return {};
    return ids;
}

bool AppSettings::setObjectsID(int parent, QString const& field, QVector<int> const& ids, bool deleting)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return d->setObjectsID(parent, field, ids, deleting);
}

bool AppSettings::Impl::setObjectsID(int parent, QString const& field, QVector<int> const& ids, bool deleting)
{
    // The root belongs to no list.
    if (ids.contains(0))
        return false;
    // Where each listed object ends up: for one listed twice, the later place.
    std::map<int, int> wanted;
    for (int index = 0; index < ids.size(); ++index) {
        if (ids[index] > 0)
            wanted[ids[index]] = index;
    }

    // Only the rows that change are written: a list stored again after one object was added or removed touches
    // that object's row (and those whose index moves), not every row of the list, which made growing a list one
    // by one cost the square of its length. Rows that leave the list or move within it are detached first, so
    // that no two rows ever hold one place (the place is unique in the table). The caller holds the mutex, so
    // nothing of this program writes between the reading of the list and the writes.
    QVector<int> leaving;
    QVector<int> moving;
    std::set<int> placed;
    {
        auto const members = prepare("SELECT id, item_index FROM object WHERE parent_id = ?1 AND field_name = ?2;");
        if (!ok(members->error()) || !ok(members->bindInt(1, parent)) || !ok(members->bindText(2, field)))
            return false;
        Error code = members->step();
        for (; code.hasRow(); code = members->step()) {
            int const id = members->columnInt(0);
            auto const target = wanted.find(id);
            if (target == wanted.end())
                leaving.append(id);
            else if (target->second == members->columnInt(1))
                placed.insert(id);
            else
                moving.append(id);
        }
        if (!ok(code) || !code.isDone())
            return false;
    }

    // Runs the statement, whose one parameter is an object's id, for each of the ids.
    auto const forEach = [&](std::shared_ptr<IQueryState> const& statement, QVector<int> const& each) {
        if (!ok(statement->error()))
            return false;
        for (int const id : each) {
            if (!ok(statement->reset()) || !ok(statement->bindInt(1, id)) || !stepDone(*statement))
                return false;
        }
        return true;
    };
    auto const write = [&] {
        // Without deleting, an object that leaves goes back to the root, unreferenced, for another list to take.
        if (!leaving.isEmpty() &&
            !forEach(deleting ? prepare("UPDATE object SET field_name = NULL WHERE id = ?1;")
                              : prepare("UPDATE object SET field_name = NULL, parent_id = 0 WHERE id = ?1;"),
                     leaving))
            return false;
        if (!moving.isEmpty() && !forEach(prepare("UPDATE object SET field_name = NULL WHERE id = ?1;"), moving))
            return false;

        auto const link = prepare("UPDATE object SET field_name = ?1, item_index = ?2, parent_id = ?3 WHERE id = ?4");
        if (!ok(link->error()) || !ok(link->bindText(1, field)) || !ok(link->bindInt(3, parent)))
            return false;
        for (auto const& [id, index] : wanted) {
            if (placed.count(id))
                continue;
            if (!ok(link->reset()) || !ok(link->bindInt(2, index)) || !ok(link->bindInt(4, id)) || !stepDone(*link))
                return false;
        }

        // With deleting, exactly the objects of the old list that the new one leaves out are deleted. Other
        // unreferenced children of the parent (of the root: objects just created, or being moved between lists)
        // are not this list's to delete.
        return !deleting || leaving.isEmpty() ||
               forEach(prepare("DELETE FROM object WHERE id = ?1 AND field_name IS NULL;"), leaving);
    };

    std::size_t const writes =
        std::size_t(leaving.size()) * (deleting ? 2 : 1) + std::size_t(moving.size()) + (wanted.size() - placed.size());
    if (writes == 0)
        return true;
    // One statement is all or nothing by itself. A savepoint around it (the common case: one child linked, inside
    // the transaction of a whole scene) cost a copy of every page it touched, which took most of a large import.
    if (writes == 1)
        return write();
    return inSavepoint(write);
}

int AppSettings::getObjectIDAt(int parent, QString const& field, int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto const query =
        d->prepare("SELECT id FROM object WHERE parent_id = ?1 AND field_name = ?2 AND item_index = ?3;");
    if (!d->ok(query->error()) || !d->ok(query->bindInt(1, parent)) || !d->ok(query->bindText(2, field)) ||
        !d->ok(query->bindInt(3, index)))
        return -1;
    Error const code = query->step();
    if (!d->ok(code) || !code.hasRow())
        return -1;
    return query->columnInt(0);
}

bool AppSettings::getValue(int object, QString const& name, QVariant& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto const query = d->prepare("SELECT data FROM value WHERE object_id = ?1 AND name = ?2;");
    if (!d->ok(query->error()) || !d->ok(query->bindInt(1, object)) || !d->ok(query->bindText(2, name)))
        return false;
    Error const code = query->step();
    if (!d->ok(code) || !code.hasRow())
        return false;
    return deserialize(query->columnBlobRaw(0), value);
}

bool AppSettings::setValue(int object, QString const& name, QVariant const& value)
{
    QByteArray const data = serialize(value);
    std::lock_guard<std::mutex> lock(m_mutex);
    return d->writeValue(object, name, data);
}

bool AppSettings::Impl::writeValue(int object, QString const& name, QByteArray const& data)
{
    // An upsert, not INSERT OR REPLACE: the same row ends up stored, but a replace is a delete and an insert, which
    // inside a transaction makes SQLite keep a statement journal of every page it touches. That was a fifth of
    // the time of a large import.
    auto const query = prepare("INSERT INTO value(object_id, name, data) VALUES(?1, ?2, ?3) ON CONFLICT(object_id, "
                               "name) DO UPDATE SET data = excluded.data;");
    return ok(query->error()) && ok(query->bindInt(1, object)) && ok(query->bindText(2, name)) &&
           ok(query->bindBlob(3, data)) && stepDone(*query);
}

bool AppSettings::deleteValue(int object, QString const& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto const query = d->prepare("DELETE FROM value WHERE object_id = ?1 AND name = ?2;");
    return d->ok(query->error()) && d->ok(query->bindInt(1, object)) && d->ok(query->bindText(2, name)) &&
           d->stepDone(*query);
}

bool AppSettings::deleteObjects(QVector<int> ids)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return d->inSavepoint([&] {
        auto const query = d->prepare("DELETE FROM object WHERE id = ?1;");
        if (!d->ok(query->error()))
            return false;
        for (int const id : ids) {
            if (id < 0)
                continue;
            if (id == 0)
                return false;
            if (!d->ok(query->reset()) || !d->ok(query->bindInt(1, id)) || !d->stepDone(*query))
                return false;
        }
        return true;
    });
}

bool AppSettings::beginTransaction()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A level nests only on the thread that holds the transaction. The levels of several threads would not pair
    // up in the order of a stack (one thread's commit would end another's level), so on another thread the
    // begin fails as it does inside any open transaction, and that thread's writes share the transaction's fate.
    std::thread::id const self = std::this_thread::get_id();
    if (d->connection.transactionDepth() > 0 && d->transactionThread != self)
        return false;
    if (!d->ok(d->connection.beginTransaction()))
        return false;
    d->transactionThread = self;
    return true;
}

bool AppSettings::commitTransaction()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return d->ok(d->connection.commitTransaction());
}

bool AppSettings::rollbackTransaction()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return d->ok(d->connection.rollbackTransaction());
}

std::map<QString, QVariant> AppSettings::getValues(int object)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto const query = d->prepare("SELECT name, data FROM value WHERE object_id = ?1;");
    if (!d->ok(query->error()) || !d->ok(query->bindInt(1, object)))
        return {};
    std::map<QString, QVariant> values;
    Error code = query->step();
    for (; code.hasRow(); code = query->step()) {
        QVariant value;
        if (deserialize(query->columnBlobRaw(1), value))
            values[query->columnText(0)] = std::move(value);
    }
    if (!d->ok(code) || !code.isDone())
        return {};
    return values;
}

std::map<QString, QVector<int>> AppSettings::getChildren(int object)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto const query = d->prepare("SELECT id, field_name, item_index FROM object WHERE parent_id == ?1 AND field_name "
                                  "NOT NULL ORDER BY item_index DESC;");
    if (!d->ok(query->error()) || !d->ok(query->bindInt(1, object)))
        return {};
    std::map<QString, QVector<int>> children;
    Error code = query->step();
    for (; code.hasRow(); code = query->step()) {
        qint64 const index = query->columnInt64(2);
        if (isListIndex(index))
            placeAt(children[query->columnText(1)], index, query->columnInt(0));
    }
    if (!d->ok(code) || !code.isDone())
        return {};
    return children;
}

bool AppSettings::resetSettings()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return d->inSavepoint(
        [&] { return d->run("DELETE FROM value;") && d->run("DELETE FROM object;") && d->run(rootStatement); });
}

} // namespace core::data_storing
