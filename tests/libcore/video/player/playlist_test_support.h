#pragma once

// What the playlist tests share: the process-wide settings store seen from outside through the sqlite3 tool, and
// descriptors made in one line.

#include "libcore/misc/storage_location.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/info.h"

#include "tests/support/sqlite_cli.h"

#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <ostream>

namespace playlist_test {

using InfoPtr = QSharedPointer<core::video::source::info::Info>;

inline QString settingsFile()
{
    return core::misc::settingsPath();
}

// What the sqlite3 tool prints for the statement on the store of this process.
inline QString storeQuery(QString const& statement)
{
    return test_support::sqliteQuery(settingsFile(), statement);
}

inline QStringList storeRows(QString const& statement)
{
    QString const out = storeQuery(statement);
    return out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
}

// The names of the values an object holds, sorted.
inline QStringList storedKeys(int objectId)
{
    return storeRows(QStringLiteral("SELECT name FROM value WHERE object_id = %1 ORDER BY name;").arg(objectId));
}

// Every value of an object, name and stored bytes, to tell exactly which ones a write changed.
inline QStringList storedValueRows(int objectId)
{
    return storeRows(
        QStringLiteral("SELECT name || '=' || hex(data) FROM value WHERE object_id = %1 ORDER BY name;").arg(objectId));
}

// The child linked under the field of an object; -1 when there is none.
inline int linkedChild(int parentId, QString const& field)
{
    QString const out = storeQuery(
        QStringLiteral("SELECT id FROM object WHERE parent_id = %1 AND field_name = '%2' ORDER BY item_index;")
            .arg(parentId)
            .arg(field));
    return out.isEmpty() ? -1 : out.split(QLatin1Char('\n')).first().toInt();
}

inline InfoPtr image(QString const& path, int seconds = 0)
{
    auto* info = new core::video::source::info::ImageInfo(path);
    info->setDuration(std::chrono::seconds(seconds));
    return InfoPtr(info);
}

} // namespace playlist_test

// Readable failure messages.
inline void PrintTo(QString const& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(QStringList const& list, std::ostream* os)
{
    *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}
