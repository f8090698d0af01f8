#include "camera_extension/log.h"

#include <syslog.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace camera_extension {

namespace {

std::mutex& handlerMutex()
{
    static std::mutex mutex;
    return mutex;
}

LogHandler& handler()
{
    static LogHandler instance;
    return instance;
}

bool debugWanted()
{
    static bool const wanted = [] {
        char const* value = std::getenv("VZ_CAMERA_EXTENSION_DEBUG");
        return value && std::strcmp(value, "1") == 0;
    }();
    return wanted;
}

// One filter for all levels: a repeat is the same text in a row, whatever its level.
struct Writer
{
    std::mutex mutex;
    RepeatFilter filter;
    LogLevel lastLevel = LogLevel::Error;
};

Writer& writer()
{
    static Writer instance;
    return instance;
}

void writeLine(LogLevel level, std::string const& text)
{
    int const priority = level == LogLevel::Error ? LOG_ERR : level == LogLevel::Info ? LOG_INFO : LOG_DEBUG;
    ::syslog(priority, "%s", text.c_str());
    std::fprintf(stderr, "%s\n", text.c_str());
}

void write(LogLevel level, char const* format, va_list arguments)
{
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    {
        std::lock_guard<std::mutex> lock(handlerMutex());
        if (handler()) {
            handler()(level, text);
            return;
        }
    }
    if (level == LogLevel::Debug && !debugWanted())
        return;
    Writer& out = writer();
    std::vector<std::pair<LogLevel, std::string>> lines;
    {
        // The filter decides under the lock; the writing, to the system log's socket and to standard error, is
        // done without it, so that a slow log holds up only the thread that logs.
        std::lock_guard<std::mutex> lock(out.mutex);
        std::vector<std::string> taken = out.filter.take(text, RepeatFilter::Clock::now());
        for (std::size_t i = 0; i < taken.size(); ++i) {
            // A summary is of the held-back text, at its level; the new text, when written, comes last.
            bool const isNew = i + 1 == taken.size() && taken[i] == text;
            lines.emplace_back(isNew ? level : out.lastLevel, std::move(taken[i]));
        }
        out.lastLevel = level;
    }
    for (auto const& [lineLevel, line] : lines)
        writeLine(lineLevel, line);
}

} // namespace

std::vector<std::string> RepeatFilter::take(std::string const& text, Clock::time_point now)
{
    std::vector<std::string> lines;
    if (_any && text == _last) {
        if (_repeats++ == 0)
            _firstRepeat = now;
        if (now - _firstRepeat >= kSummaryInterval) {
            lines.push_back(_last + " (repeated " + std::to_string(_repeats) + " times)");
            _repeats = 0;
        }
        return lines;
    }
    if (_repeats > 0)
        lines.push_back(_last + " (repeated " + std::to_string(_repeats) + " times)");
    lines.push_back(text);
    _last = text;
    _any = true;
    _repeats = 0;
    return lines;
}

void logError(char const* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    write(LogLevel::Error, format, arguments);
    va_end(arguments);
}

void logInfo(char const* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    write(LogLevel::Info, format, arguments);
    va_end(arguments);
}

void logDebug(char const* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    write(LogLevel::Debug, format, arguments);
    va_end(arguments);
}

void setLogHandler(LogHandler newHandler)
{
    std::lock_guard<std::mutex> lock(handlerMutex());
    handler() = std::move(newHandler);
}

} // namespace camera_extension
