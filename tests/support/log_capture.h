#pragma once

// What a piece of code logs: it runs with a logger of its own, writing into a temporary folder, and the records
// of that folder come back. The logger's process-wide options are restored afterwards.

#include "libcore/log/logger.h"

#include "tests/support/log_reader.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// The records of the folder once another thread that was logging has let the logger's trace go: the last of
// them reach the files only when its last reference does.
std::string textLoggedInto(std::filesystem::path const& folder);

template <typename Code> std::string textLoggedBy(Code&& code)
{
    TempFolder folder;
    P7::Logger::Options const saved = P7::Logger::getConfig();
    {
        P7::Logger logger({{"/P7.Dir", folder.str()}});
        std::forward<Code>(code)();
    }
    P7::Logger::getConfig() = saved;
    return textLoggedInto(folder.path());
}

template <typename Code> std::vector<LogRecord> recordsLoggedBy(Code&& code)
{
    return parseRecords(textLoggedBy(std::forward<Code>(code)));
}

} // namespace test_support
