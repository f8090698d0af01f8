/*
 * Keeps one SQLite connection whose explicit transaction is the lock: lock() begins an exclusive
 * one and unlock() commits it. The two must alternate, since a second BEGIN inside a transaction
 * fails and exec turns that into an exception.
 */
#include "tests/support/sqlite_lock_holder.h"

#include <sqlite3.h>

#include <stdexcept>

namespace test_support {

SqliteLockHolder::SqliteLockHolder(std::string const& path, bool withRow)
{
    if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK) {
        // sqlite3_open can hand back a handle even when it fails, and no destructor runs after a
        // throwing constructor, so it is closed here.
        sqlite3_close(m_db);
        throw std::runtime_error("cannot open the holder");
    }
    exec("PRAGMA journal_mode = delete; CREATE TABLE IF NOT EXISTS t(x);");
    if (withRow)
        exec("INSERT INTO t VALUES(1);");
}

SqliteLockHolder::~SqliteLockHolder()
{
    sqlite3_close(m_db);
}

void SqliteLockHolder::lock()
{
    exec("BEGIN EXCLUSIVE;");
}

void SqliteLockHolder::unlock()
{
    exec("COMMIT;");
}

void SqliteLockHolder::exec(char const* sql)
{
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("holder: ") + sqlite3_errmsg(m_db));
}

std::chrono::milliseconds millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

} // namespace test_support
