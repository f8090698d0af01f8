#include "camera_extension/log.h"

#include <syslog.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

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
    if (level == LogLevel::Error) {
        ::syslog(LOG_ERR, "%s", text);
        std::fprintf(stderr, "%s\n", text);
    } else {
        // Only the system log: the frame path writes one of these per tick.
        ::syslog(LOG_INFO, "%s", text);
    }
}

} // namespace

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

void setLogHandler(LogHandler newHandler)
{
    std::lock_guard<std::mutex> lock(handlerMutex());
    handler() = std::move(newHandler);
}

} // namespace camera_extension
