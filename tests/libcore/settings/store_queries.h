#pragma once

#include "libcore/misc/storage_location.h"
#include "tests/support/sqlite_cli.h"

#include <QString>

namespace settings_test {

// What the statement prints on the settings store's file (see test_support::sqliteQuery).
inline QString sql(QString const& statement)
{
    return test_support::sqliteQuery(core::misc::settingsPath(), statement);
}

inline bool objectExists(int id)
{
    return sql(QStringLiteral("SELECT count(*) FROM object WHERE id = %1;").arg(id)) == QStringLiteral("1");
}

} // namespace settings_test
