#include "libcore/sqlite_settings/sqlite/sqlite_connection.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/error_queue/error.h"
#include "libcore/misc/error_queue/error_notification_queue.h"
#include "libcore/sqlite_settings/common/busy_retry.h"
#include "libcore/sqlite_settings/common/integrity_check.h"

#include <QByteArray>
#include <QTextStream>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace core::sqlite {

namespace {

// A busy call is tried at most 81 times, 50 ms apart: about four seconds before it is given up.
constexpr sqlite_common::BusyPolicy busyPolicy{80, std::chrono::milliseconds(50)};

using ApiFunction = std::uintptr_t;

template <typename Function> ApiFunction api(Function* function)
{
    return reinterpret_cast<ApiFunction>(function);
}

QString textOf(void const* utf16)
{
    // SQLite ends the text with a NUL, so an embedded NUL ends it early; that is what callers get.
    return utf16 ? QString::fromUtf16(static_cast<char16_t const*>(utf16)) : QString();
}

} // namespace

struct SQLiteConnection::Impl final : sqlite_common::IStatementCalls
{
    class QueryState;

    ~Impl()
    {
        if (sqlite3* const h = handle.exchange(nullptr))
            closeHandle(h);
    }

    // Log lines name the SQLite call that stayed busy. The prepare calls go through the "_v2" entry points (which
    // re-prepare after a schema change made by another connection and report the real error code), but they are
    // named after the call they stand for.
    static QString nameOfFunc(ApiFunction function)
    {
        static std::map<ApiFunction, QString> const names = {
            {api(&sqlite3_step), QStringLiteral("sqlite3_step")},
            {api(&sqlite3_exec), QStringLiteral("sqlite3_exec")},
            {api(&sqlite3_open16), QStringLiteral("sqlite3_open16")},
            {api(&sqlite3_prepare_v2), QStringLiteral("sqlite3_prepare")},
            {api(&sqlite3_finalize), QStringLiteral("sqlite3_finalize")},
            {api(&sqlite3_prepare16_v2), QStringLiteral("sqlite3_prepare16")},
        };
        auto const it = names.find(function);
        return it == names.end() ? QStringLiteral("Unknown API function") : it->second;
    }

    vz::log::Channel moduleName() const
    {
        std::lock_guard<std::mutex> lock(moduleNameMutex);
        return logModuleName;
    }

    // Makes the call and repeats it while SQLite answers busy; a call that stays busy is reported. Once a call
    // has stayed busy, the rest of the opening no longer waits.
    template <typename Call> int withBusyPolicy(ApiFunction function, int argCount, Call&& call)
    {
        int const code =
            sqlite_common::retryWhileBusy(busyPolicy, std::forward<Call>(call), [this] { return errorSeen.load(); });
        if (sqlite_common::isBusy(code))
            handleCallError(SQLITE_BUSY, function, argCount);
        return code;
    }

    void handleCallError(int code, ApiFunction function, int argCount)
    {
        if (!errorSeen.exchange(true))
            raiseErrorReport();
        P7::LogWrapper(P7::Error, moduleName(), __LINE__, __FILE__, "handleCallError").textStream()
            << "Error code: " << code << " Name of API func: " << nameOfFunc(function)
            << " with arg count: " << argCount << ";";
    }

    void raiseErrorReport()
    {
        if (!errorReported.exchange(true))
            core::error::ErrorNotificationQueue::instance().enqueueError(std::make_shared<core::error::SQLiteError>());
    }

    void closeHandle(sqlite3* h)
    {
        // The "_v2" close never stays busy: a handle with statements still alive lingers until the last of them
        // is finalised, instead of being forgotten open.
        withBusyPolicy(api(&sqlite3_close_v2), 1, [&] { return sqlite3_close_v2(h); });
    }

    int prepare(char const* utf8, sqlite3_stmt** statement) override
    {
        *statement = nullptr;
        sqlite3* const h = handle.load();
        if (!h)
            return SQLITE_MISUSE;
        return withBusyPolicy(api(&sqlite3_prepare_v2), 5, [&] {
            if (*statement) {
                sqlite3_finalize(*statement);
                *statement = nullptr;
            }
            return sqlite3_prepare_v2(h, utf8, -1, statement, nullptr);
        });
    }

    int prepare16(QString const& text, sqlite3_stmt** statement)
    {
        *statement = nullptr;
        sqlite3* const h = handle.load();
        if (!h)
            return SQLITE_MISUSE;
        return withBusyPolicy(api(&sqlite3_prepare16_v2), 5, [&] {
            if (*statement) {
                sqlite3_finalize(*statement);
                *statement = nullptr;
            }
            return sqlite3_prepare16_v2(h, text.utf16(), -1, statement, nullptr);
        });
    }

    int step(sqlite3_stmt* statement) override
    {
        return withBusyPolicy(api(&sqlite3_step), 1, [&] { return sqlite3_step(statement); });
    }

    std::shared_ptr<IQueryState> makeQuery(int code, sqlite3_stmt* statement);

    void loadUserVersion()
    {
        sqlite3_stmt* statement = nullptr;
        bool loaded = false;
        if (prepare("PRAGMA user_version;", &statement) == SQLITE_OK && statement && step(statement) == SQLITE_ROW) {
            userVersion = sqlite3_column_int(statement, 0);
            loaded = true;
        }
        sqlite3_finalize(statement);
        if (loaded)
            return;
        P7::LogWrapper(P7::Error, moduleName(), __LINE__, __FILE__, "loadUserVersion").textStream()
            << "Can not load user version";
        userVersion = -1;
        raiseErrorReport();
    }

    Integrity integrityCheck()
    {
        // SQLite's own limit on the number of problems it lists.
        sqlite_common::IntegrityAnswer const answer = sqlite_common::runIntegrityCheck(*this, 0);
        bool problems = false;
        for (int row = 0; row < answer.messages.size(); ++row) {
            QString const& text = answer.messages[row];
            if (row == 0 && text == QLatin1String("ok"))
                continue;
            problems = true;
            P7::LogWrapper(P7::Error, moduleName(), __LINE__, __FILE__, "integrityCheck").textStream()
                << "[Integrity Check] " << text;
        }
        // A problem listed is a verdict on the file even when the check broke off after it. Otherwise only an
        // answer that speaks about the file counts as damage; a check that could not run (busy, out of memory, an
        // I/O error) must not get a sound file replaced.
        if (problems)
            return Integrity::Damaged;
        if (answer.completed())
            return answer.messages.size() == 1 ? Integrity::Sound : Integrity::Undetermined;
        return sqlite_common::isVerdictOnFile(answer.code) ? Integrity::Damaged : Integrity::Undetermined;
    }

    std::weak_ptr<Impl> self;
    std::atomic<sqlite3*> handle{nullptr};
    std::atomic<int> userVersion{-1};
    std::atomic<bool> errorSeen{false};
    std::atomic<bool> errorReported{false};
    mutable std::mutex moduleNameMutex;
    vz::log::Channel logModuleName = vz::log::Channel::Settings;
    // Statements that are prepared and not yet finalised, on this or an earlier handle of the connection.
    std::atomic<int> liveStatements{0};
};

class SQLiteConnection::Impl::QueryState : public IQueryState
{
public:
    QueryState(std::shared_ptr<Impl> connection, sqlite3_stmt* statement)
        : m_connection(std::move(connection)), m_statement(statement)
    {
        if (m_statement)
            ++m_connection->liveStatements;
    }

    ~QueryState() override
    {
        if (!m_statement)
            return;
        // Finalising always frees the statement, whatever it answers (it only repeats the last step's outcome),
        // so it is made once: a repeated call would free it twice.
        sqlite3_finalize(m_statement);
        --m_connection->liveStatements;
    }

    bool bindInt(int index, int value) override
    {
        return bind(api(&sqlite3_bind_int), 3, [&] { return sqlite3_bind_int(m_statement, index, value); });
    }

    bool bindInt64(int index, qint64 value) override
    {
        return bind(api(&sqlite3_bind_int64), 3,
                    [&] { return sqlite3_bind_int64(m_statement, index, static_cast<sqlite3_int64>(value)); });
    }

    bool bindText(int index, QString const& text) override
    {
        // SQLite keeps its own copy, so the caller's string may change or go right after the call. A null string
        // is bound as an empty text, not as NULL.
        void const* const data = text.isNull() ? static_cast<void const*>(u"") : text.utf16();
        int const bytes = text.size() * 2;
        return bind(api(&sqlite3_bind_text16), 5,
                    [&] { return sqlite3_bind_text16(m_statement, index, data, bytes, SQLITE_TRANSIENT); });
    }

    bool bindBlob(int index, QByteArray const& bytes) override
    {
        // An empty array is an empty blob rather than NULL: constData() of an empty array is never null.
        return bind(api(&sqlite3_bind_blob), 5, [&] {
            return sqlite3_bind_blob(m_statement, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
        });
    }

    StepResult step() override
    {
        if (!m_statement)
            return StepResult::Error;
        switch (m_connection->step(m_statement)) {
        case SQLITE_ROW:
            return StepResult::Row;
        case SQLITE_DONE:
            return StepResult::Done;
        default:
            return StepResult::Error;
        }
    }

    bool reset() override
    {
        if (!m_statement)
            return true;
        // The statement is reset whatever SQLite answers; the answer only repeats how the last step ended, and
        // a busy step has been reported already, so it is not retried or reported again.
        return sqlite3_reset(m_statement) == SQLITE_OK;
    }

    int columnInt(int column) override { return hasColumn(column) ? sqlite3_column_int(m_statement, column) : 0; }

    qint64 columnInt64(int column) override
    {
        return hasColumn(column) ? static_cast<qint64>(sqlite3_column_int64(m_statement, column)) : 0;
    }

    QString columnText(int column) override
    {
        return hasColumn(column) ? textOf(sqlite3_column_text16(m_statement, column)) : QString();
    }

    QByteArray columnBlob(int column) override
    {
        if (!hasColumn(column))
            return {};
        auto const* const data = static_cast<char const*>(sqlite3_column_blob(m_statement, column));
        int const bytes = sqlite3_column_bytes(m_statement, column);
        return data && bytes > 0 ? QByteArray(data, bytes) : QByteArray();
    }

private:
    template <typename Call> bool bind(ApiFunction function, int argCount, Call&& call)
    {
        if (!m_statement)
            return false;
        return m_connection->withBusyPolicy(function, argCount, call) == SQLITE_OK;
    }

    // SQLite leaves reads outside the current row undefined; they read as empty instead.
    bool hasColumn(int column) const { return m_statement && column >= 0 && column < sqlite3_data_count(m_statement); }

    std::shared_ptr<Impl> m_connection;
    sqlite3_stmt* m_statement;
};

std::shared_ptr<IQueryState> SQLiteConnection::Impl::makeQuery(int code, sqlite3_stmt* statement)
{
    if (code != SQLITE_OK && statement) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
    return std::make_shared<QueryState>(self.lock(), statement);
}

SQLiteConnection::SQLiteConnection() : d(std::make_shared<Impl>())
{
    d->self = d;
}

SQLiteConnection::~SQLiteConnection() = default;

void SQLiteConnection::setLogModuleName(vz::log::Channel name)
{
    std::lock_guard<std::mutex> lock(d->moduleNameMutex);
    d->logModuleName = name;
}

bool SQLiteConnection::open(QString const& path)
{
    if (d->handle.load())
        return true;
    d->errorSeen = false;
    d->errorReported = false;
    sqlite3* h = nullptr;
    int const code = d->withBusyPolicy(api(&sqlite3_open16), 2, [&] {
        if (h) {
            sqlite3_close_v2(h);
            h = nullptr;
        }
        return sqlite3_open16(path.utf16(), &h);
    });
    if (code != SQLITE_OK) {
        if (h)
            sqlite3_close_v2(h);
        return false;
    }
    d->handle = h;
    d->loadUserVersion();
    return true;
}

void SQLiteConnection::close()
{
    if (sqlite3* const h = d->handle.exchange(nullptr))
        d->closeHandle(h);
}

bool SQLiteConnection::isOpened() const
{
    return d->handle.load() != nullptr;
}

bool SQLiteConnection::hasPreparedStatements() const
{
    return d->liveStatements.load() > 0;
}

bool SQLiteConnection::executeSQL(char const* utf8)
{
    sqlite3* const h = d->handle.load();
    if (!h || !utf8)
        return false;
    return d->withBusyPolicy(api(&sqlite3_exec), 5, [&] { return sqlite3_exec(h, utf8, nullptr, nullptr, nullptr); }) ==
           SQLITE_OK;
}

bool SQLiteConnection::executeSQL(QString const& text)
{
    QByteArray const utf8 = text.toUtf8();
    return executeSQL(utf8.constData());
}

std::shared_ptr<IQueryState> SQLiteConnection::prepareSQL(char const* utf8)
{
    sqlite3_stmt* statement = nullptr;
    int const code = utf8 ? d->prepare(utf8, &statement) : SQLITE_MISUSE;
    return d->makeQuery(code, statement);
}

std::shared_ptr<IQueryState> SQLiteConnection::prepareSQL(QString const& text)
{
    sqlite3_stmt* statement = nullptr;
    int const code = d->prepare16(text, &statement);
    return d->makeQuery(code, statement);
}

bool SQLiteConnection::beginTransaction()
{
    return executeSQL("BEGIN;");
}

bool SQLiteConnection::endTransaction()
{
    return executeSQL("END;");
}

bool SQLiteConnection::rollbackTransaction()
{
    return executeSQL("ROLLBACK;");
}

int SQLiteConnection::userVersion() const
{
    return d->userVersion.load();
}

bool SQLiteConnection::setUserVersion(int version)
{
    return executeSQL(QStringLiteral("PRAGMA user_version = %1;").arg(version));
}

bool SQLiteConnection::setSynchronousType(SynchronousType type)
{
    // An unknown value leaves the statement without its operand, so SQLite refuses it and nothing changes.
    char const* operand = "";
    switch (type) {
    case Off:
        operand = " 0;";
        break;
    case Normal:
        operand = " 1;";
        break;
    case Full:
        operand = " 2;";
        break;
    case Extra:
        operand = " 3;";
        break;
    }
    return executeSQL(QByteArray("PRAGMA synchronous =").append(operand).constData());
}

bool SQLiteConnection::setJournalingMode(JournalingMode mode)
{
    char const* operand = "";
    switch (mode) {
    case Delete:
        operand = "DELETE;";
        break;
    case Wal:
        operand = "WAL;";
        break;
    }
    return executeSQL(QByteArray("PRAGMA journal_mode=").append(operand).constData());
}

bool SQLiteConnection::setWALAutoCommitPageCount(int pages)
{
    sqlite3* const h = d->handle.load();
    if (!h)
        return false;
    return d->withBusyPolicy(api(&sqlite3_wal_autocheckpoint), 2,
                             [&] { return sqlite3_wal_autocheckpoint(h, pages); }) == SQLITE_OK;
}

bool SQLiteConnection::integrityCheck()
{
    return checkIntegrity() == Integrity::Sound;
}

Integrity SQLiteConnection::checkIntegrity()
{
    return d->integrityCheck();
}

} // namespace core::sqlite
