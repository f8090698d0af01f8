#include "platform/av/ffmpeg_support.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <QDebug>
#include <QString>

#include <chrono>
#include <cstdarg>
#include <mutex>
#include <string>

namespace platform::av::ffmpeg {

namespace {

constexpr int maxLogLinesPerSecond = 5;

void logLine(void* context, int level, char const* format, va_list arguments)
{
    if (level > AV_LOG_ERROR) {
        return;
    }
    // FFmpeg may send one line in several calls; the prefix (the component's name) comes with the first.
    thread_local std::string pending;
    thread_local int printPrefix = 1;
    char piece[1024];
    av_log_format_line2(context, level, format, arguments, piece, sizeof piece, &printPrefix);
    pending += piece;
    if (pending.empty() || pending.back() != '\n') {
        return;
    }
    pending.pop_back();
    // A long broken file would fill the log with the same line: a few a second per reading thread are enough.
    thread_local auto windowStart = std::chrono::steady_clock::time_point();
    thread_local int linesInWindow = 0;
    auto const now = std::chrono::steady_clock::now();
    if (now - windowStart > std::chrono::seconds(1)) {
        windowStart = now;
        linesInWindow = 0;
    }
    if (++linesInWindow <= maxLogLinesPerSecond) {
        qWarning().noquote() << "FFmpeg:" << QString::fromStdString(pending);
    }
    pending.clear();
}

} // namespace

std::string errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

void routeLog()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(logLine); });
}

} // namespace platform::av::ffmpeg
