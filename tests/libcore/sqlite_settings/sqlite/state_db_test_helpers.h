#pragma once

// What the state database's tests look at besides the file: the error records queued for the user and the
// log records written while a piece of code ran.

#include "libcore/log/logger.h"
#include "libcore/misc/error_queue/error.h"
#include "libcore/misc/error_queue/error_notification_queue.h"

#include "tests/support/log_reader.h"
#include "tests/support/temp_folder.h"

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

// Runs the code with a logger of its own and gives back the text of its log files.
template <typename Code> std::string loggedText(Code&& code)
{
    test_support::TempFolder folder;
    P7::Logger::Options const saved = P7::Logger::getConfig();
    {
        P7::Logger logger({{"/P7.Dir", folder.str()}});
        code();
    }
    P7::Logger::getConfig() = saved;
    std::string text;
    for (auto const& file : test_support::logFiles(folder.path()))
        text += test_support::readFile(file);
    return text;
}

// The same, as records.
template <typename Code> std::vector<test_support::LogRecord> logged(Code&& code)
{
    return test_support::parseRecords(loggedText(std::forward<Code>(code)));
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
