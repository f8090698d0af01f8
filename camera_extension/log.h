#pragma once

#include <functional>
#include <string>

// The extension has no engine logger: it writes to the system log, and errors also to standard error so that a
// user starting it by hand sees them.
namespace camera_extension {

enum class LogLevel
{
    Error,
    Info,
};

void logError(char const* format, ...) __attribute__((format(printf, 1, 2)));
void logInfo(char const* format, ...) __attribute__((format(printf, 1, 2)));

// Receives every record in place of the system log while set (an empty function restores it): for tests.
using LogHandler = std::function<void(LogLevel level, std::string const& text)>;
void setLogHandler(LogHandler handler);

} // namespace camera_extension
