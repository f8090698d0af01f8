#pragma once

// Reads back what the logging library wrote: the log files of a folder and their tab-separated records.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

struct LogRecord
{
    std::string time;
    std::string level;
    std::string thread;
    std::string module;
    std::string position;
    std::string function;
    std::string text;
};

// The ".log" files of folder whose names start with prefix, oldest first (their names sort by age).
std::vector<std::filesystem::path> logFiles(std::filesystem::path const& folder, std::string const& prefix = "");

// The whole file; empty when it cannot be read.
std::string readFile(std::filesystem::path const& path);

std::vector<LogRecord> parseRecords(std::string const& content);

// Every record of the folder's log files, oldest file first.
std::vector<LogRecord> readRecords(std::filesystem::path const& folder, std::string const& prefix = "");

// The same once there are at least atLeast records, or when timeoutMs have passed: the library's flusher writes
// a moment after the record was made.
std::vector<LogRecord> readRecords(std::filesystem::path const& folder, std::string const& prefix, std::size_t atLeast,
                                   int timeoutMs = 10000);

std::size_t countText(std::vector<LogRecord> const& records, std::string const& text);

} // namespace test_support
