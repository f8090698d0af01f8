#pragma once

#include <QString>

#include <memory>

class QTextStream;

namespace P7 {

enum TraceLevel : int
{
    Trace = 0,
    Debug = 1,
    Info = 2,
    Warning = 3,
    Error = 4,
    Critical = 5,
};

// One log record under construction: what is streamed into textStream() is written as one record when the
// wrapper is destroyed. Modules create it on the spot with their own source position:
//     P7::LogWrapper(P7::Info, "camera", __LINE__, __FILE__, __func__).textStream() << "opened " << name;
class LogWrapper
{
public:
    LogWrapper(TraceLevel level, QString const& module);
    LogWrapper(TraceLevel level, QString const& module, unsigned short line, char const* file, char const* function);
    ~LogWrapper();

    LogWrapper(LogWrapper const&) = delete;
    LogWrapper& operator=(LogWrapper const&) = delete;

    QTextStream& textStream();
    // Sends what was streamed so far as a record of its own, without source position.
    void flush();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace P7
