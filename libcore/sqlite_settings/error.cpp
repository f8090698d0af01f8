/*
 * Classifies result codes by comparing them with SQLite's three non-error values.
 */
#include "libcore/sqlite_settings/error.h"

#include <sqlite3.h>

namespace core::rsqlite {

bool Error::hasRow() const
{
    return code_ == SQLITE_ROW;
}

bool Error::isDone() const
{
    return code_ == SQLITE_DONE;
}

bool Error::isError(Type code)
{
    int const value = static_cast<int>(code);
    // The module's own -1 and -100 match none of these, so they count as errors.
    return value != SQLITE_OK && value != SQLITE_ROW && value != SQLITE_DONE;
}

} // namespace core::rsqlite
