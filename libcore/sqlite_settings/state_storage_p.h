#pragma once

// The private state of the state database, shared by the files that implement its tables.

#include "libcore/sqlite_settings/common/savepoint.h"
#include "libcore/sqlite_settings/sqlite/sqlite_connection.h"
#include "libcore/sqlite_settings/state_storage.h"

#include <QMap>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

namespace core {

// The shared write transaction: "BEGIN;" when made, "END;" when the last holder lets go. An END that fails is
// followed by a rollback, so that the connection is never left inside a transaction that nothing will end.
class StateStorageTransaction
{
public:
    explicit StateStorageTransaction(std::shared_ptr<sqlite::SQLiteConnection> connection);
    ~StateStorageTransaction();

    StateStorageTransaction(StateStorageTransaction const&) = delete;
    StateStorageTransaction& operator=(StateStorageTransaction const&) = delete;

private:
    std::shared_ptr<sqlite::SQLiteConnection> m_connection;
    // Whether the BEGIN succeeded; only a transaction that began is ended.
    bool m_begun = false;
};

// A query handle: owns the prepared statement and one row object, which readRow fills from the current row.
template <typename T> class IIntermediateQuery : public IQuery<T>
{
public:
    explicit IIntermediateQuery(std::shared_ptr<sqlite::IQueryState> query) : m_query(std::move(query)) {}

    bool next() override
    {
        if (m_query->step() != sqlite::StepResult::Row)
            return false;
        readRow(*m_query, m_row);
        return true;
    }

    T const& value() override { return m_row; }

protected:
    virtual void readRow(sqlite::IQueryState& query, T& row) = 0;

    std::shared_ptr<sqlite::IQueryState> m_query;
    T m_row{};
};

struct StateStorage::Impl
{
    // Runs the opening sequence on the path: open, recovery, journal mode, version, schema, album cache.
    void open();

    // The write transaction that is open now, or a new one.
    std::shared_ptr<StateStorageTransaction> sharedTransaction();

    // Runs the block inside a savepoint of its own; a block that fails leaves nothing of what it wrote. Nests
    // inside the shared transaction when one is open.
    template <typename Block> bool allOrNothing(char const* name, Block&& block)
    {
        sqlite_common::Savepoint savepoint(name, [this](char const* sql) { return connection->executeSQL(sql); });
        return savepoint.isOpen() && block() && savepoint.release();
    }

    // Milliseconds since the epoch, as every time column holds them.
    static qint64 now();

    // Install marks of effect packs.
    bool insertMarkInHistory(int foreignId, int categoryType);
    int markHasCreatedFromHistory(int foreignId, int categoryType, int defaultValue);

    // Media files.
    std::shared_ptr<IFileAdder> prepareFileAdder(int albumId);
    std::shared_ptr<IFileSetter> prepareFileSetter();

    std::shared_ptr<sqlite::SQLiteConnection> connection;
    int version = -1;
    QString path;
    // Mirror of the albums table, name to id. Not locked: album operations run on one thread at a time.
    QMap<QString, int> albumCache;
    std::mutex transactionMutex;
    std::weak_ptr<StateStorageTransaction> currentTransaction;
    // Held while a transaction ends, so that the next one cannot try to begin before the last has ended (its
    // BEGIN would fail and its writes would go in one by one). Shared with the transactions, which may outlive
    // this state.
    std::shared_ptr<std::mutex> transactionEndMutex = std::make_shared<std::mutex>();
    std::atomic<int> nextPackId{0};
};

} // namespace core
