#pragma once

// What the state database's tests look at besides the file: the error records queued for the user, and ways
// to pick log records.

#include "libcore/misc/error_queue/error.h"
#include "libcore/misc/error_queue/error_notification_queue.h"

#include "tests/support/log_capture.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace state_db_test {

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
