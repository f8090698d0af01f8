#pragma once

#include "libcore/sqlite_settings/error.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace core::rsqlite {

// One prepared statement of the settings store's connection. Parameter indexes count from 1, column indexes
// from 0, as in SQLite. Bound text and blobs are not copied: the caller keeps them alive and unchanged until the
// statement has been stepped and reset, re-bound or released. The raw column readers hand out data that stays
// valid only until the next step, reset or the release of the query object. A query object must be released
// before its connection is closed.
class IQueryState
{
public:
    virtual ~IQueryState() = default;

    // The outcome of the preparation.
    virtual Error error() const = 0;

    virtual Error bindInt(int index, int value) = 0;
    virtual Error bindInt64(int index, qint64 value) = 0;
    virtual Error bindDouble(int index, double value) = 0;
    virtual Error bindText(int index, QString const& text) = 0;
    virtual Error bindBlob(int index, QByteArray const& bytes) = 0;
    virtual Error bindNull(int index) = 0;

    // 100 when a row is ready, 101 when the statement has finished.
    virtual Error step() = 0;
    virtual Error reset() = 0;
    // Every parameter back to NULL: the statement no longer refers to the texts and blobs bound before.
    virtual Error clearBindings() = 0;

    virtual int columnInt(int column) = 0;
    virtual qint64 columnInt64(int column) = 0;
    virtual double columnDouble(int column) = 0;
    virtual QString columnText(int column) = 0;
    virtual QByteArray columnBlob(int column) = 0;
    virtual QString columnTextRaw(int column) = 0;
    virtual QByteArray columnBlobRaw(int column) = 0;

    virtual qint64 lastInsertRowID() const = 0;

    // 0 null, 1 text, 2 blob, 3 integer, 4 floating point.
    virtual int columnType(int column) = 0;
};

// Keeps the outcome of the preparation.
class QueryStateBase : public IQueryState
{
public:
    explicit QueryStateBase(Error preparation) : m_preparation(preparation) {}

    Error error() const override { return m_preparation; }

private:
    Error m_preparation;
};

// A statement that failed to prepare: every operation fails with Error::InvalidQuery and every read is empty, so
// that callers never need to test for a missing object.
class InvalidQueryState : public QueryStateBase
{
public:
    explicit InvalidQueryState(Error preparation) : QueryStateBase(preparation) {}

    Error bindInt(int, int) override { return Error::InvalidQuery; }
    Error bindInt64(int, qint64) override { return Error::InvalidQuery; }
    Error bindDouble(int, double) override { return Error::InvalidQuery; }
    Error bindText(int, QString const&) override { return Error::InvalidQuery; }
    Error bindBlob(int, QByteArray const&) override { return Error::InvalidQuery; }
    Error bindNull(int) override { return Error::InvalidQuery; }
    Error step() override { return Error::InvalidQuery; }
    Error reset() override { return Error::InvalidQuery; }
    Error clearBindings() override { return Error::InvalidQuery; }

    int columnInt(int) override { return 0; }
    qint64 columnInt64(int) override { return 0; }
    double columnDouble(int) override { return 0.0; }
    QString columnText(int) override { return QString(); }
    QByteArray columnBlob(int) override { return QByteArray(); }
    QString columnTextRaw(int) override { return QString(); }
    QByteArray columnBlobRaw(int) override { return QByteArray(); }

    qint64 lastInsertRowID() const override { return 0; }
    int columnType(int) override { return 0; }
};

} // namespace core::rsqlite
