#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The extension has no engine logger: it writes to the system log and to standard error (so that a user starting
// it by hand sees what it does). A line that comes again and again (a refused frame 30 times a second, say) is
// written once and then counted; traces are written only when VZ_CAMERA_EXTENSION_DEBUG is 1.
namespace camera_extension {

enum class LogLevel
{
    Error,
    Info,
    Debug,
};

void logError(char const* format, ...) __attribute__((format(printf, 1, 2)));
void logInfo(char const* format, ...) __attribute__((format(printf, 1, 2)));
// Traces of the device's workings; nothing is written unless VZ_CAMERA_EXTENSION_DEBUG is 1 (read once).
void logDebug(char const* format, ...) __attribute__((format(printf, 1, 2)));

// Receives every record, of every level and unfiltered, in place of the system log while set (an empty function
// restores it): for tests.
using LogHandler = std::function<void(LogLevel level, std::string const& text)>;
void setLogHandler(LogHandler handler);

// Decides which lines of a stream of log records are written: a text the same as the one before is held back and
// counted; when another text comes, or a record comes 10 s or more after the first one held back, one line
// "<text> (repeated N times)" tells of those held back.
class RepeatFilter
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kSummaryInterval{10};

    // The lines to write for this record, in order (none, the text, or a summary and possibly the text).
    std::vector<std::string> take(std::string const& text, Clock::time_point now);

private:
    std::string _last;
    bool _any = false;
    std::uint64_t _repeats = 0;
    Clock::time_point _firstRepeat;
};

} // namespace camera_extension
