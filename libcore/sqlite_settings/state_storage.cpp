#include "libcore/sqlite_settings/state_storage.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/error_queue/error.h"
#include "libcore/misc/error_queue/error_notification_queue.h"
#include "libcore/misc/files.h"
#include "libcore/misc/storage_location.h"
#include "libcore/sqlite_settings/state_storage_p.h"

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace core {

namespace {

constexpr vz::log::Channel moduleName = vz::log::Channel::Settings;

// Files SQLite keeps beside the database. A write-ahead log or a hot journal may hold committed pages, so a
// copy of the file takes them along; left beside a new empty file of the same name, they would be played back
// into it.
constexpr char const* pageCompanions[] = {"-wal", "-journal"};
constexpr char const* allCompanions[] = {"-wal", "-shm", "-journal"};

void queueError()
{
    core::error::ErrorNotificationQueue::instance().enqueueError(std::make_shared<core::error::SQLiteError>());
}

bool isTaken(QString const& name)
{
    if (QFileInfo::exists(name))
        return true;
    for (char const* companion : pageCompanions) {
        if (QFileInfo::exists(name + QLatin1String(companion)))
            return true;
    }
    return false;
}

// The base name, or the first of base_ins_1 ... base_ins_128 not taken; the last one when all are taken (a
// copy to it then fails, since a copy never overwrites).
QString backupName(QString const& base)
{
    QString name = base;
    for (int i = 1; isTaken(name) && i < 129; ++i)
        name = base + QStringLiteral("_ins_") + QString::number(i);
    return name;
}

// Copies the file with its page companions to the backup name; on failure nothing of the copy stays.
bool copyToBackup(QString const& path, QString const& backup)
{
    if (!QFile::copy(path, backup))
        return false;
    QStringList made{backup};
    for (char const* companion : pageCompanions) {
        QString const from = path + QLatin1String(companion);
        if (!QFileInfo::exists(from))
            continue;
        QString const to = backup + QLatin1String(companion);
        if (!QFile::copy(from, to)) {
            for (QString const& file : made)
                QFile::remove(file);
            return false;
        }
        made << to;
    }
    return true;
}

// Removes the file and its companions; true when the file is gone (a missing file counts as removed).
bool removeDatabaseFiles(QString const& path)
{
    if (QFileInfo::exists(path) && !QFile::remove(path))
        return false;
    for (char const* companion : allCompanions)
        QFile::remove(path + QLatin1String(companion));
    return !QFileInfo::exists(path);
}

// Sets the file aside under the backup name and removes it. Nothing is removed unless the copy was made.
bool setAside(QString const& path, QString const& backupBase)
{
    QString const backup = backupName(backupBase);
    if (!copyToBackup(path, backup)) {
        P7::LogWrapper(P7::Error, moduleName, __LINE__, __FILE__, __func__).textStream()
            << "Can not copy " << path << " to " << backup << "; the file is kept as it is";
        return false;
    }
    if (!removeDatabaseFiles(path)) {
        P7::LogWrapper(P7::Error, moduleName, __LINE__, __FILE__, __func__).textStream()
            << "Can not remove " << path << " after copying it to " << backup;
        return false;
    }
    return true;
}

char const* const schema[] = {
    "CREATE TABLE IF NOT EXISTS effect_pack_table(id INT NOT NULL PRIMARY KEY,name TEXT NOT NULL,web_page_url "
    "TEXT,download_url TEXT,downloadable INT NOT NULL,category INT NOT NULL,foreign_id INT NOT NULL,metadata BLOB "
    "DEFAULT NULL);",
    "CREATE TABLE IF NOT EXISTS mark_history(foreign_id INT NOT NULL, category_type INT NOT NULL, has_created INT "
    "NOT NULL, addition_time INT NOT NULL, CONSTRAINT prim_key PRIMARY KEY (foreign_id, category_type)) WITHOUT "
    "ROWID;",
    nullptr, // the next pack id is read here, once the pack table exists
    "CREATE TABLE IF NOT EXISTS effect_info_table(hash BLOB PRIMARY KEY,name TEXT NOT NULL,path TEXT NOT "
    "NULL,authors TEXT,category_type INT NOT NULL,effect_pack_id INT NOT NULL,subcategory TEXT,creation_date INT NOT "
    "NULL,addition_time INT NOT NULL,default_thumbnail BLOB);",
    "CREATE TABLE IF NOT EXISTS albums(id INT PRIMARY KEY, name TEXT NOT NULL,creation_time INT NOT NULL);",
    "CREATE TABLE IF NOT EXISTS media_files(path TEXT PRIMARY KEY, type INT NOT NULL,album_id INT NOT "
    "NULL,addition_time INT NOT NULL);",
    // Fails on a file that has the column already; that failure is expected and harmless.
    "ALTER TABLE media_files ADD custom_name TEXT;",
    "CREATE TABLE IF NOT EXISTS meta_settings_table (key TEXT PRIMARY KEY, value BLOB);",
};

} // namespace

StateStorageTransaction::StateStorageTransaction(std::shared_ptr<sqlite::SQLiteConnection> connection)
    : m_connection(std::move(connection)), m_begun(m_connection && m_connection->beginTransaction())
{}

StateStorageTransaction::~StateStorageTransaction()
{
    // A transaction that never began is not ours to end: an END here would commit someone else's.
    if (!m_begun)
        return;
    try {
        if (m_connection->endTransaction())
            return;
        bool const rolledBack = m_connection->rollbackTransaction();
        P7::LogWrapper(P7::Error, moduleName, __LINE__, __FILE__, __func__).textStream()
            << "Can not commit the write transaction; "
            << (rolledBack ? "its writes are rolled back" : "the rollback failed as well");
    } catch (...) {
        // Nothing may leave a destructor; the connection itself never throws.
    }
}

void StateStorage::Impl::open()
{
    version = -1;
    QString const folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir() && !core::misc::createFolder(folder)) {
        P7::LogWrapper(P7::Error, moduleName, __LINE__, __FILE__, __func__).textStream()
            << "Can not create the folder " << folder;
    }

    if (!connection->open(path)) {
        P7::LogWrapper(P7::Error, moduleName, __LINE__, __FILE__, __func__).textStream() << "Can not open " << path;
        queueError();
        return;
    }

    switch (connection->checkIntegrity()) {
    case sqlite::Integrity::Sound:
        break;
    case sqlite::Integrity::Undetermined:
        // Busy or failing for now does not make the file damaged: it is kept and used as it is.
        P7::LogWrapper(P7::Warning, moduleName, __LINE__, __FILE__, __func__).textStream()
            << "The integrity check of " << path << " could not run; the file is used as it is";
        break;
    case sqlite::Integrity::Damaged: {
        connection->close();
        bool const setAsideDone = setAside(path, path + QStringLiteral("-corrupted"));
        queueError();
        // Without a copy the damaged file stays untouched and this run goes on without the database.
        if (!setAsideDone || !connection->open(path))
            return;
        break;
    }
    }

    // The version is looked at before the journal mode is set, so that a newer program's file is set aside
    // exactly as that program left it.
    version = connection->userVersion();
    if (version >= 2) {
        // A newer program's file: kept for it under its own name, and this run starts with an empty one.
        connection->close();
        if (!setAside(path, path + QStringLiteral("-ver_") + QString::number(version) + QStringLiteral("_ff"))) {
            version = -1;
            queueError();
            return;
        }
        if (!connection->open(path)) {
            version = -1;
            queueError();
            return;
        }
        version = 0;
    }

    connection->setJournalingMode(sqlite::SQLiteConnection::Wal);
    if (version == 0) {
        version = 1;
        connection->setUserVersion(1);
    }

    connection->setWALAutoCommitPageCount(100);
    connection->setSynchronousType(sqlite::SQLiteConnection::Normal);

    bool const begun = connection->beginTransaction();
    for (char const* statement : schema) {
        if (statement) {
            connection->executeSQL(statement);
            continue;
        }
        int maxId = -1;
        {
            auto const query = connection->prepareSQL("SELECT MAX(id) FROM effect_pack_table;");
            if (query->step() == sqlite::StepResult::Row)
                maxId = query->columnInt(0);
        }
        nextPackId = maxId + 1;
    }
    if (begun && !connection->endTransaction())
        connection->rollbackTransaction();

    albumCache.clear();
    auto const albums = connection->prepareSQL("SELECT id, name FROM albums;");
    while (albums->step() == sqlite::StepResult::Row)
        albumCache.insert(albums->columnText(1), albums->columnInt(0));
}

std::shared_ptr<StateStorageTransaction> StateStorage::Impl::sharedTransaction()
{
    std::lock_guard<std::mutex> lock(transactionMutex);
    std::shared_ptr<StateStorageTransaction> transaction = currentTransaction.lock();
    if (!transaction) {
        std::shared_ptr<std::mutex> const endMutex = transactionEndMutex;
        std::lock_guard<std::mutex> ended(*endMutex);
        transaction.reset(new StateStorageTransaction(connection), [endMutex](StateStorageTransaction* last) {
            std::lock_guard<std::mutex> ending(*endMutex);
            delete last;
        });
        currentTransaction = transaction;
    }
    return transaction;
}

qint64 StateStorage::Impl::now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

StateStorage* StateStorage::instance()
{
    // The error queue is made first so that it outlives the database: the compaction at exit can still fail and
    // report.
    core::error::ErrorNotificationQueue::instance();
    static StateStorage storage(core::misc::dataLocation() + QStringLiteral("/state_storage"));
    return &storage;
}

StateStorage::StateStorage(QString const& path) : d(std::make_unique<Impl>())
{
    d->connection = std::make_shared<sqlite::SQLiteConnection>();
    d->connection->setLogModuleName(moduleName);
    d->path = path;
    d->open();
}

StateStorage::~StateStorage()
{
    d->connection->executeSQL("VACUUM;");
}

int StateStorage::version() const
{
    return d->version;
}

void StateStorage::setVersion(int version)
{
    if (version == d->version || !d->connection)
        return;
    d->version = version;
    d->connection->setUserVersion(version);
}

int StateStorage::userVersion() const
{
    return d->connection->userVersion();
}

bool StateStorage::reset()
{
    // Held throughout, so that no writer handle can begin a transaction on the file while it is replaced.
    std::lock_guard<std::mutex> lock(d->transactionMutex);
    std::lock_guard<std::mutex> ended(*d->transactionEndMutex);
    if (!d->currentTransaction.expired() || d->connection->hasPreparedStatements()) {
        P7::LogWrapper(P7::Warning, moduleName, __LINE__, __FILE__, __func__).textStream()
            << "Reset refused: query or writer handles are still alive";
        return false;
    }
    d->connection->close();
    bool const removed = removeDatabaseFiles(d->path);
    d->albumCache.clear();
    d->open();
    return removed;
}

bool StateStorage::setMetaSetting(QString const& key, QVariant const& value)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << value;
        if (out.status() != QDataStream::Ok)
            return false;
    }
    auto const query =
        d->connection->prepareSQL("INSERT OR REPLACE INTO meta_settings_table(key, value) VALUES (?, ?);");
    query->bindText(1, key);
    query->bindBlob(2, bytes);
    return query->step() == sqlite::StepResult::Done;
}

QVariant StateStorage::getMetaSetting(QString const& key)
{
    auto const query = d->connection->prepareSQL("SELECT value FROM meta_settings_table WHERE key = ?;");
    query->bindText(1, key);
    if (query->step() != sqlite::StepResult::Row)
        return {};
    QByteArray const bytes = query->columnBlob(0);
    QDataStream in(bytes);
    QVariant value;
    in >> value;
    return in.status() == QDataStream::Ok ? value : QVariant();
}

} // namespace core
