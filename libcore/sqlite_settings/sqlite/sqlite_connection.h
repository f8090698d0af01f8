#pragma once

#include "libcore/log/channel.h"
#include "libcore/sqlite_settings/common/integrity.h"

#include <QString>
#include <QtGlobal>

#include <memory>

class QByteArray;

namespace core::sqlite {

// What one step of a prepared statement gave.
enum class StepResult : int
{
    Row = 0,   // a row is available
    Done = 1,  // the statement ran to its end
    Error = 2, // every other outcome: a null statement and a call that stayed busy included
};

// How far an integrity check got; the settings store's connection gives the same verdicts.
using Integrity = sqlite_common::Integrity;

// One prepared statement. Parameter indexes count from 1, column indexes from 0. On a query whose preparation
// failed every bind returns false, step() returns Error, reset() returns true and the columns read empty.
class IQueryState
{
public:
    virtual ~IQueryState() = default;

    virtual bool bindInt(int index, int value) = 0;
    virtual bool bindInt64(int index, qint64 value) = 0;
    virtual bool bindText(int index, QString const& text) = 0;
    virtual bool bindBlob(int index, QByteArray const& bytes) = 0;
    virtual StepResult step() = 0;
    virtual bool reset() = 0;
    virtual int columnInt(int column) = 0;
    virtual qint64 columnInt64(int column) = 0;
    // Read up to the first NUL character.
    virtual QString columnText(int column) = 0;
    virtual QByteArray columnBlob(int column) = 0;
};

// The state database's handle on one SQLite file. Calls that find the database busy are retried on the calling
// thread (every 50 ms, about four seconds in all); a call that stays busy fails, is logged and, once per opening,
// queues a core::error::SQLiteError for the user. Takes no lock: the library runs in serialized mode, so one
// connection is shared by several threads.
class SQLiteConnection
{
public:
    enum SynchronousType : int
    {
        Off = 0,
        Normal = 1,
        Full = 2,
        Extra = 3,
    };
    enum JournalingMode : int
    {
        Delete = 0,
        Wal = 1,
    };

    SQLiteConnection();
    ~SQLiteConnection();

    SQLiteConnection(SQLiteConnection const&) = delete;
    SQLiteConnection& operator=(SQLiteConnection const&) = delete;

    void setLogModuleName(vz::log::Channel name);

    // Creates the file when it is missing; true when the connection is open afterwards.
    bool open(QString const& path);
    // Afterwards the connection holds no handle. Statements still alive keep the handle until they go.
    void close();
    bool isOpened() const;
    // Whether prepared statements of this connection are still alive (query or writer objects held somewhere).
    bool hasPreparedStatements() const;

    bool executeSQL(char const* utf8);
    bool executeSQL(QString const& text);
    // Never empty: a failed preparation gives a query whose statement is null.
    std::shared_ptr<IQueryState> prepareSQL(char const* utf8);
    std::shared_ptr<IQueryState> prepareSQL(QString const& text);

    bool beginTransaction();
    bool endTransaction();
    // Undoes the open transaction, for a batch that failed part-way.
    bool rollbackTransaction();

    // The value read at the last successful open; -1 when it could not be read.
    int userVersion() const;
    bool setUserVersion(int version);
    bool setSynchronousType(SynchronousType type);
    bool setJournalingMode(JournalingMode mode);
    bool setWALAutoCommitPageCount(int pages);

    // True only for a single "ok" row.
    bool integrityCheck();
    // The same check, telling a damaged file from a check that could not run.
    Integrity checkIntegrity();

    struct Impl;

private:
    std::shared_ptr<Impl> d;
};

} // namespace core::sqlite
