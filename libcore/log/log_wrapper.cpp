/*
 * Collects streamed text in a string and hands it to Logger::log as one record, on flush() or when
 * the wrapper is destroyed. Both go through Impl::send, which skips empty text and clears what it
 * sent, so a wrapper flushed and then left alone sends nothing more.
 */
#include "libcore/log/log_wrapper.h"

#include "libcore/log/logger.h"

#include <QTextStream>

namespace P7 {

struct LogWrapper::Impl
{
    Impl(TraceLevel level, vz::log::Channel channel, unsigned short line, char const* file, char const* function)
        : stream(&text, QIODevice::ReadWrite), level(level), channel(channel), line(line), file(file),
          function(function)
    {}

    // Hands on what was streamed since the last send; nothing when that is empty.
    void send(unsigned short sendLine, char const* sendFile, char const* sendFunction)
    {
        stream.flush();
        if (text.isEmpty())
            return;
        Logger::log(level, text, channel, sendLine, sendFile, sendFunction);
        text.clear();
    }

    // Declared before stream, which holds its address, so it is built first and destroyed last.
    QString text;
    QTextStream stream;
    TraceLevel level;
    vz::log::Channel channel;
    unsigned short line;
    // Kept as bare pointers, so the strings must outlive the wrapper; __FILE__ and __func__ do.
    char const* file;
    char const* function;
};

LogWrapper::LogWrapper(TraceLevel level, vz::log::Channel channel) : LogWrapper(level, channel, 0, nullptr, nullptr) {}

LogWrapper::LogWrapper(TraceLevel level, vz::log::Channel channel, unsigned short line, char const* file,
                       char const* function)
    : d(std::make_unique<Impl>(level, channel, line, file, function))
{}

LogWrapper::~LogWrapper()
{
    try {
        d->send(d->line, d->file, d->function);
    } catch (...) {
        // A log record is never worth an exception out of a destructor.
    }
}

QTextStream& LogWrapper::textStream()
{
    return d->stream;
}

void LogWrapper::flush()
{
    try {
        d->send(0, nullptr, nullptr);
    } catch (...) {
    }
}

} // namespace P7
