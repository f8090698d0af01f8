#include "libcore/sqlite_settings/connection.h"

#include "libcore/sqlite_settings/busy_policy.h"
#include "libcore/sqlite_settings/common/busy_retry.h"
#include "libcore/sqlite_settings/common/integrity_check.h"
#include "libcore/sqlite_settings/query_state.h"

#include <QByteArray>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <utility>

namespace core::rsqlite {

namespace {

std::atomic<long long> retryPauseMs{50};

char const* const enablingWords[] = {"foreign_keys", "read_uncommitted", "recursive_triggers"};
char const* const numericalWords[] = {"page_size", "page_count", "user_version"};
char const* const journalWords[] = {"delete", "truncate", "persist", "memory", "wal", "off"};

// The savepoint of a nested level (2 for the first level inside the outermost transaction). Each level has a
// name of its own, so that a release or rollback never reaches a level other than the innermost.
QByteArray levelSavepoint(int level)
{
    return "nested_transaction_" + QByteArray::number(level);
}

template <typename Enum, std::size_t N> char const* wordOf(Enum value, char const* const (&words)[N])
{
    int const index = static_cast<int>(value);
    return index >= 0 && static_cast<std::size_t>(index) < N ? words[index] : nullptr;
}

} // namespace

std::chrono::milliseconds busyRetryPause()
{
    return std::chrono::milliseconds(retryPauseMs.load(std::memory_order_relaxed));
}

void setBusyRetryPause(std::chrono::milliseconds pause)
{
    retryPauseMs.store(std::max<long long>(0, pause.count()), std::memory_order_relaxed);
}

struct Connection::Impl final : sqlite_common::IStatementCalls
{
    class QueryState;

    // Makes the call, and again after a pause for as long as it answers busy. Once a call has waited through
    // every retry, later busy answers of the same opening come back at once: the file is evidently held by
    // someone who is not letting go, and waiting 4 seconds per call would stall the caller for minutes.
    template <typename Call> int withBusyPolicy(Call&& call)
    {
        int const code = sqlite_common::retryWhileBusy(sqlite_common::BusyPolicy{busyRetries, busyRetryPause()},
                                                       std::forward<Call>(call), [this] { return gaveUp; });
        if (!sqlite_common::isBusy(code))
            return code;
        gaveUp = true;
        return SQLITE_BUSY;
    }

    // The integrity check's calls, under the same policy as every other call.
    int prepare(char const* sql, sqlite3_stmt** statement) override
    {
        *statement = nullptr;
        if (!handle)
            return SQLITE_MISUSE;
        return withBusyPolicy([&] { return sqlite3_prepare_v2(handle, sql, -1, statement, nullptr); });
    }
    int step(sqlite3_stmt* statement) override
    {
        return withBusyPolicy([&] { return sqlite3_step(statement); });
    }

    std::shared_ptr<IQueryState> prepare(char const* sql, int byteLength);
    // The first column of every row of the statement; the code of the last step, or that of the preparation.
    Error queryRows(QByteArray const& sql, QStringList& rows);
    Error execute(QByteArray const& sql) { return executeText(sql.constData(), nullptr); }
    Error executeText(char const* sql, QString* errorMessage);

    // A transaction that SQLite ended by itself (a rollback after a full disk, an I/O error or running out of
    // memory, or a COMMIT run as plain text) leaves no level open.
    void forgetEndedTransaction()
    {
        if (!handle || sqlite3_get_autocommit(handle))
            depth = 0;
    }

    sqlite3* handle = nullptr;
    bool gaveUp = false;
    // The levels of transaction this connection opened and has not ended.
    int depth = 0;
};

class Connection::Impl::QueryState final : public QueryStateBase
{
public:
    QueryState(sqlite3_stmt* statement, Connection::Impl* connection)
        : QueryStateBase(Error::NoError), m_statement(statement), m_connection(connection)
    {}

    // Made once, never retried: sqlite3_finalize frees the statement whatever it answers (a busy answer only
    // repeats that of the last step), so a second call would touch freed memory.
    ~QueryState() override { sqlite3_finalize(m_statement); }

    Error bindInt(int index, int value) override
    {
        return busy([&] { return sqlite3_bind_int(m_statement, index, value); });
    }
    Error bindInt64(int index, qint64 value) override
    {
        return busy([&] { return sqlite3_bind_int64(m_statement, index, value); });
    }
    Error bindDouble(int index, double value) override
    {
        return busy([&] { return sqlite3_bind_double(m_statement, index, value); });
    }
    Error bindText(int index, QString const& text) override
    {
        // constData(), not utf16(): the latter may copy a raw-data string, and SQLite gets the length anyway.
        return busy(
            [&] { return sqlite3_bind_text16(m_statement, index, text.constData(), text.size() * 2, SQLITE_STATIC); });
    }
    Error bindBlob(int index, QByteArray const& bytes) override
    {
        return busy(
            [&] { return sqlite3_bind_blob(m_statement, index, bytes.constData(), bytes.size(), SQLITE_STATIC); });
    }
    Error bindNull(int index) override
    {
        return busy([&] { return sqlite3_bind_null(m_statement, index); });
    }
    Error step() override
    {
        return busy([&] { return sqlite3_step(m_statement); });
    }
    Error reset() override
    {
        return busy([&] { return sqlite3_reset(m_statement); });
    }
    Error clearBindings() override { return sqlite3_clear_bindings(m_statement); }

    int columnInt(int column) override { return sqlite3_column_int(m_statement, column); }
    qint64 columnInt64(int column) override { return sqlite3_column_int64(m_statement, column); }
    double columnDouble(int column) override { return sqlite3_column_double(m_statement, column); }
    QString columnText(int column) override
    {
        auto const* text = static_cast<QChar const*>(sqlite3_column_text16(m_statement, column));
        int const bytes = sqlite3_column_bytes16(m_statement, column);
        return text ? QString(text, bytes / 2) : QString();
    }
    QByteArray columnBlob(int column) override
    {
        auto const* data = static_cast<char const*>(sqlite3_column_blob(m_statement, column));
        int const bytes = sqlite3_column_bytes(m_statement, column);
        return data ? QByteArray(data, bytes) : QByteArray();
    }
    QString columnTextRaw(int column) override
    {
        auto const* text = static_cast<QChar const*>(sqlite3_column_text16(m_statement, column));
        int const bytes = sqlite3_column_bytes16(m_statement, column);
        return text ? QString::fromRawData(text, bytes / 2) : QString();
    }
    QByteArray columnBlobRaw(int column) override
    {
        auto const* data = static_cast<char const*>(sqlite3_column_blob(m_statement, column));
        int const bytes = sqlite3_column_bytes(m_statement, column);
        return data ? QByteArray::fromRawData(data, bytes) : QByteArray();
    }

    qint64 lastInsertRowID() const override
    {
        sqlite3* const db = sqlite3_db_handle(m_statement);
        return db ? sqlite3_last_insert_rowid(db) : 0;
    }

    int columnType(int column) override
    {
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_INTEGER:
            return 3;
        case SQLITE_FLOAT:
            return 4;
        case SQLITE_TEXT:
            return 1;
        case SQLITE_BLOB:
            return 2;
        default:
            return 0;
        }
    }

private:
    template <typename Call> Error busy(Call&& call) { return m_connection->withBusyPolicy(std::forward<Call>(call)); }

    sqlite3_stmt* const m_statement;
    Connection::Impl* const m_connection;
};

std::shared_ptr<IQueryState> Connection::Impl::prepare(char const* sql, int byteLength)
{
    if (!handle)
        return std::make_shared<InvalidQueryState>(Error(SQLITE_MISUSE));
    sqlite3_stmt* statement = nullptr;
    int const code = withBusyPolicy([&] { return sqlite3_prepare_v2(handle, sql, byteLength, &statement, nullptr); });
    if (code != SQLITE_OK) {
        sqlite3_finalize(statement);
        return std::make_shared<InvalidQueryState>(Error(code));
    }
    return std::make_shared<QueryState>(statement, this);
}

Error Connection::Impl::queryRows(QByteArray const& sql, QStringList& rows)
{
    auto const query = prepare(sql.constData(), sql.size() + 1);
    if (query->error().failed())
        return query->error();
    Error code = query->step();
    while (code.hasRow()) {
        rows.append(query->columnText(0));
        code = query->step();
    }
    return code;
}

Error Connection::Impl::executeText(char const* sql, QString* errorMessage)
{
    if (!handle)
        return SQLITE_MISUSE;
    return withBusyPolicy([&] {
        char* message = nullptr;
        int const code = sqlite3_exec(handle, sql, nullptr, nullptr, &message);
        if (message) {
            if (errorMessage)
                *errorMessage = QString::fromLocal8Bit(message);
            sqlite3_free(message);
        }
        return code;
    });
}

Connection::Connection() : d(std::make_unique<Impl>()) {}

Connection::~Connection()
{
    close();
}

Error Connection::open(QString const& path)
{
    if (d->handle)
        return Error::NoError;
    d->gaveUp = false;
    sqlite3* handle = nullptr;
    int const code = d->withBusyPolicy([&] {
        // SQLite hands out a handle even when the opening fails; it has to be closed before the next try.
        if (handle) {
            sqlite3_close(handle);
            handle = nullptr;
        }
        return sqlite3_open16(path.utf16(), &handle);
    });
    if (code != SQLITE_OK) {
        sqlite3_close(handle);
        return code;
    }
    d->handle = handle;
    return Error::NoError;
}

void Connection::close()
{
    if (!d->handle)
        return;
    sqlite3* const handle = d->handle;
    int const code = d->withBusyPolicy([&] { return sqlite3_close(handle); });
    if (code != SQLITE_OK) {
        // Statements are still alive. The connection counts as closed all the same; SQLite frees the handle,
        // and lets go of the file, once the last of them is finalised.
        sqlite3_close_v2(handle);
    }
    d->handle = nullptr;
    d->depth = 0;
}

bool Connection::isOpen() const
{
    return d->handle != nullptr;
}

Error Connection::executeSQL(char const* sql, QString* errorMessage)
{
    return d->executeText(sql, errorMessage);
}

Error Connection::executeSQL(QString const& sql, QString* errorMessage)
{
    QByteArray const utf8 = sql.toUtf8();
    return d->executeText(utf8.constData(), errorMessage);
}

std::shared_ptr<IQueryState> Connection::prepareSQL(char const* sql, int byteLength)
{
    return d->prepare(sql, byteLength);
}

std::shared_ptr<IQueryState> Connection::prepareSQL(QString const& sql)
{
    if (!d->handle)
        return std::make_shared<InvalidQueryState>(Error(SQLITE_MISUSE));
    sqlite3_stmt* statement = nullptr;
    int const code = d->withBusyPolicy(
        [&] { return sqlite3_prepare16_v2(d->handle, sql.constData(), sql.size() * 2, &statement, nullptr); });
    if (code != SQLITE_OK) {
        sqlite3_finalize(statement);
        return std::make_shared<InvalidQueryState>(Error(code));
    }
    return std::make_shared<Impl::QueryState>(statement, d.get());
}

qint64 Connection::lastInsertRowID() const
{
    return d->handle ? sqlite3_last_insert_rowid(d->handle) : 0;
}

QString Connection::lastErrorMessage() const
{
    if (!d->handle)
        return QStringLiteral("Connection is not open!");
    // The handle's own mutex keeps another thread's call from replacing the message while it is read.
    sqlite3_mutex* const mutex = sqlite3_db_mutex(d->handle);
    sqlite3_mutex_enter(mutex);
    QString const message = QString::fromUtf16(static_cast<ushort const*>(sqlite3_errmsg16(d->handle)));
    sqlite3_mutex_leave(mutex);
    return message;
}

int Connection::integrityCheck(QStringList* messages, Error* error, int maxErrors)
{
    using sqlite_common::Integrity;
    sqlite_common::IntegrityAnswer const answer = sqlite_common::runIntegrityCheck(*d, maxErrors);
    QStringList const& rows = answer.messages;
    if (messages)
        *messages = rows;
    Error const code = answer.code;
    if (error)
        *error = code;
    Integrity verdict = Integrity::Undetermined;
    if (code.succeeded()) {
        if (rows.isEmpty()) {
            if (error)
                *error = Error::UnexpectedAnswer;
        } else {
            verdict = rows.size() == 1 && rows.front() == QLatin1String("ok") ? Integrity::Sound : Integrity::Damaged;
        }
    } else if (sqlite_common::isVerdictOnFile(code.code())) {
        // Only SQLite's own verdict on the file counts as damage; busy, I/O or memory failures leave it open.
        verdict = Integrity::Damaged;
    }
    return static_cast<int>(verdict);
}

Error Connection::pragmaEnabled(EnablingPragmas pragma, bool& value) const
{
    char const* const word = wordOf(pragma, enablingWords);
    if (!word)
        return Error::UnexpectedAnswer;
    QStringList rows;
    Error const code = d->queryRows(QByteArray("pragma ") + word + ";", rows);
    if (code.failed())
        return code;
    if (rows.isEmpty())
        return Error::UnexpectedAnswer;
    if (rows.front() == QLatin1String("1")) {
        value = true;
        return code;
    }
    if (rows.front() == QLatin1String("0")) {
        value = false;
        return code;
    }
    return Error::UnexpectedAnswer;
}

Error Connection::setPragmaEnabled(EnablingPragmas pragma, bool value)
{
    char const* const word = wordOf(pragma, enablingWords);
    if (!word)
        return Error::UnexpectedAnswer;
    return d->execute(QByteArray("pragma ") + word + " = " + (value ? "on;" : "off;"));
}

Error Connection::journalMode(JournalMode& mode) const
{
    QStringList rows;
    Error const code = d->queryRows("pragma journal_mode;", rows);
    if (code.failed())
        return code;
    if (rows.isEmpty())
        return Error::UnexpectedAnswer;
    for (JournalMode const candidate : {JournalMode::Off, JournalMode::Wal, JournalMode::Memory, JournalMode::Truncate,
                                        JournalMode::Persist, JournalMode::Delete}) {
        if (rows.front() == QLatin1String(wordOf(candidate, journalWords))) {
            mode = candidate;
            return code;
        }
    }
    return Error::UnexpectedAnswer;
}

Error Connection::setJournalMode(JournalMode mode)
{
    char const* const word = wordOf(mode, journalWords);
    if (!word)
        return Error::UnexpectedAnswer;
    return d->execute(QByteArray("pragma journal_mode = ") + word + ";");
}

Error Connection::synchronous(Synchronous& value) const
{
    QStringList rows;
    Error const code = d->queryRows("pragma synchronous;", rows);
    if (code.failed())
        return code;
    if (rows.isEmpty())
        return Error::UnexpectedAnswer;
    for (int level = 0; level <= 3; ++level) {
        if (rows.front() == QString::number(level)) {
            value = static_cast<Synchronous>(level);
            return code;
        }
    }
    return Error::UnexpectedAnswer;
}

Error Connection::setSynchronous(Synchronous value)
{
    int const level = static_cast<int>(value);
    if (level < 0 || level > 3)
        return Error::UnexpectedAnswer;
    return d->execute("pragma synchronous = " + QByteArray::number(level) + ";");
}

Error Connection::numberInPragma(NumericalPragmas pragma, int& value) const
{
    char const* const word = wordOf(pragma, numericalWords);
    if (!word)
        return Error::UnexpectedAnswer;
    QStringList rows;
    Error const code = d->queryRows(QByteArray("pragma ") + word + ";", rows);
    if (code.failed())
        return code;
    if (rows.isEmpty())
        return Error::UnexpectedAnswer;
    bool ok = false;
    int const number = rows.front().toInt(&ok, 10);
    if (!ok)
        return Error::UnexpectedAnswer;
    value = number;
    return code;
}

Error Connection::setNumberInPragma(NumericalPragmas pragma, int value)
{
    char const* const word = wordOf(pragma, numericalWords);
    if (!word)
        return Error::UnexpectedAnswer;
    return d->execute(QByteArray("pragma ") + word + " = " + QByteArray::number(value) + ";");
}

Error Connection::beginTransaction()
{
    if (!d->handle)
        return SQLITE_MISUSE;
    d->forgetEndedTransaction();
    Error const code =
        d->execute(d->depth == 0 ? QByteArray("begin;") : "savepoint " + levelSavepoint(d->depth + 1) + ";");
    if (code.succeeded())
        ++d->depth;
    return code;
}

Error Connection::commitTransaction()
{
    if (!d->handle)
        return SQLITE_MISUSE;
    d->forgetEndedTransaction();
    if (d->depth > 1) {
        Error const code = d->execute("release " + levelSavepoint(d->depth) + ";");
        if (code.succeeded())
            --d->depth;
        return code;
    }
    // A commit that stays busy leaves the transaction open, and its level with it, for a retry or a rollback.
    Error const code = d->execute("commit;");
    d->forgetEndedTransaction();
    return code;
}

Error Connection::rollbackTransaction()
{
    if (!d->handle)
        return SQLITE_MISUSE;
    d->forgetEndedTransaction();
    if (d->depth > 1) {
        // ROLLBACK TO undoes the level's writes but leaves its savepoint open; the release closes it.
        QByteArray const name = levelSavepoint(d->depth);
        Error code = d->execute("rollback to " + name + ";");
        if (code.succeeded())
            code = d->execute("release " + name + ";");
        if (code.succeeded())
            --d->depth;
        d->forgetEndedTransaction();
        return code;
    }
    Error const code = d->execute("rollback;");
    d->forgetEndedTransaction();
    return code;
}

int Connection::transactionDepth() const
{
    d->forgetEndedTransaction();
    return d->depth;
}

} // namespace core::rsqlite
