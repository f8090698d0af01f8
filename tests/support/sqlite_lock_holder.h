#pragma once

#include <chrono>
#include <string>

struct sqlite3;

namespace test_support {

// A second handle on an SQLite file, in rollback-journal mode, with a table t (holding one row unless told
// otherwise). While it holds its exclusive lock nobody else can read or write the file: the busy path of whatever
// opens it too.
class SqliteLockHolder
{
public:
    explicit SqliteLockHolder(std::string const& path, bool withRow = true);
    ~SqliteLockHolder();
    SqliteLockHolder(SqliteLockHolder const&) = delete;
    SqliteLockHolder& operator=(SqliteLockHolder const&) = delete;

    void lock();
    void unlock();

private:
    void exec(char const* sql);

    sqlite3* m_db = nullptr;
};

// The milliseconds from start until now on the steady clock.
std::chrono::milliseconds millisecondsSince(std::chrono::steady_clock::time_point start);

} // namespace test_support
