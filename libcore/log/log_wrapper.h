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

// Where a record comes from. A helper that logs on behalf of its caller takes one as its first parameter,
// filled in by VZ_HERE at the call site: the helper's own line and name would say nothing about what failed.
struct SourceLocation
{
    unsigned short line;
    char const* file;
    char const* function;
};

// One log record under construction: what is streamed into textStream() is written as one record when the
// wrapper is destroyed. Modules create it on the spot with their own source position, normally through VZ_LOG:
//     VZ_LOG(P7::Info, "camera") << "opened " << name;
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

// The source position of the code where the macro is written.
#define VZ_HERE (P7::SourceLocation{__LINE__, __FILE__, __func__})

// The stream of a record that names the line and function where the macro is written.
#define VZ_LOG(level, module) P7::LogWrapper((level), (module), __LINE__, __FILE__, __func__).textStream()

// The stream of a record that names the given position, for helpers that log on behalf of a caller:
//     void logRefused(P7::SourceLocation const& where, QString const& key)
//     {
//         VZ_LOG_AT(P7::Error, "Settings", where) << "The value \"" << key << "\" could not be stored";
//     }
//     ... logRefused(VZ_HERE, key);
#define VZ_LOG_AT(level, module, where)                                                                                \
    P7::LogWrapper((level), (module), (where).line, (where).file, (where).function).textStream()
