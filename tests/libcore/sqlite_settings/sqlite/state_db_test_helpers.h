#pragma once

// What the state database's tests look at besides the file: the error records queued for the user, and ways
// to pick log records; and what the sqlite3 program prints of the file.

#include "libcore/misc/error_queue/error.h"
#include "libcore/misc/error_queue/error_notification_queue.h"

#include "tests/support/log_capture.h"
#include "tests/support/sqlite_cli.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace state_db_test {

// The printed text without the line breaks that end it.
inline std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// What `sqlite3 -batch file sql` prints, without the final line breaks; a failing run throws.
inline std::string cli(std::filesystem::path const& file, std::string const& sql)
{
    return trimmed(test_support::sqlite3Cli(file, sql));
}

// Takes every record out of the process-wide queue and counts the SQLite ones.
inline int takeSQLiteErrors()
{
    int count = 0;
    while (auto const error = core::error::ErrorNotificationQueue::instance().popError()) {
        if (error->kind() == core::error::SQLiteError::Kind)
            ++count;
    }
    return count;
}

inline std::size_t countStartingWith(std::vector<test_support::LogRecord> const& records, std::string const& prefix)
{
    return static_cast<std::size_t>(std::count_if(
        records.begin(), records.end(), [&](auto const& record) { return record.text.rfind(prefix, 0) == 0; }));
}

inline std::vector<test_support::LogRecord> ofFunction(std::vector<test_support::LogRecord> const& records,
                                                       std::string const& function)
{
    std::vector<test_support::LogRecord> result;
    std::copy_if(records.begin(), records.end(), std::back_inserter(result),
                 [&](auto const& record) { return record.function == function; });
    return result;
}

} // namespace state_db_test
