#pragma once

#include "libcore/log/channel.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <map>
#include <memory>
#include <mutex>

namespace core::data_storing {

// A tree of objects with named values in one SQLite file. Object 0 is the root; an object is element
// `item_index` of the list its parent keeps under a field name. Identifiers are ints, -1 meaning none or failure;
// identifier vectors are indexed by list position with -1 for a gap. No operation throws; every one holds the
// store's mutex for its whole run.
class AppSettings
{
public:
    // Opens (creating when missing, recovering when damaged) the file; the store's log lines go to `moduleName`.
    AppSettings(QString const& path, vz::log::Channel moduleName);
    ~AppSettings();
    AppSettings(AppSettings const&) = delete;
    AppSettings& operator=(AppSettings const&) = delete;

    // A new unreferenced object (deleted at the next start unless linked).
    int createObject();
    // A new child appended after the highest index of the parent's field.
    int createAndAppendObject(int parent, QString const& field);
    QVector<int> getObjectsID(int parent, QString const& field);
    // Replaces the parent's list under the field; with `deleting` the dropped objects go at once, otherwise
    // they stay unreferenced until the next start.
    bool setObjectsID(int parent, QString const& field, QVector<int> const& ids, bool deleting);
    int getObjectIDAt(int parent, QString const& field, int index);
    bool getValue(int object, QString const& name, QVariant& value);
    bool setValue(int object, QString const& name, QVariant const& value);
    bool deleteValue(int object, QString const& name);
    bool deleteObjects(QVector<int> ids);
    // Transactions nest on the thread that began the outermost one (see rsqlite::Connection): an inner commit
    // keeps its writes for the outer transaction to decide on, an inner rollback undoes its own writes only.
    // On any other thread a begin fails while a transaction is open, and that thread's writes go into it.
    bool beginTransaction();
    bool commitTransaction();
    bool rollbackTransaction();
    std::map<QString, QVariant> getValues(int object);
    std::map<QString, QVector<int>> getChildren(int object);
    bool resetSettings();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    std::mutex m_mutex;
};

} // namespace core::data_storing
