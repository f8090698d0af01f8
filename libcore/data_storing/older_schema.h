#pragma once

#include "libcore/log/channel.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>

namespace core::rsqlite {
class Connection;
class Error;
} // namespace core::rsqlite

namespace core::data_storing {

// What the conversion uses of the store that is opening the file: its connection, its error reporting and its
// own writes of objects and values. All of it runs on the opening thread, without the store's mutex.
class IOlderSchemaStore
{
public:
    virtual ~IOlderSchemaStore() = default;

    virtual rsqlite::Connection& connection() = 0;
    virtual vz::log::Channel moduleName() const = 0;
    // Tells whether the call succeeded; the failures that concern the file (busy, corrupt, not a database) are
    // reported the way every store operation reports them.
    virtual bool succeeded(rsqlite::Error error) = 0;
    // Whether the store has reported an error at any time in its life.
    virtual bool errorReported() const = 0;
    // A new unreferenced object; -1 on failure.
    virtual int createObject() = 0;
    // Replaces the parent's list under the field; the objects it drops become unreferenced, not deleted.
    virtual bool linkObjects(int parent, QString const& field, QVector<int> const& ids) = 0;
    // Stores the serialised bytes of a value as they are.
    virtual bool writeValue(int object, QString const& name, QByteArray const& data) = 0;
    // Stores a value in the store's own serialised form.
    virtual bool setValue(int object, QString const& name, QVariant const& value) = 0;
};

// Carries the tree of a settings file of user version 1 ("hierarchy_table" and "value_table") into the current
// tables and drops the old ones. Runs inside the store's opening transaction, after the current schema exists;
// false stops the opening, so that the close abandons everything and the file stays at version 1 with its old
// tables, to be converted at the next start.
bool convertOlderSchema(IOlderSchemaStore& store);

} // namespace core::data_storing
