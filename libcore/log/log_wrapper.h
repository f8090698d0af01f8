#pragma once

#include "libcore/log/channel.h"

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
// wrapper is destroyed. Code creates it on the spot with its own source position and the channel of its area,
// normally through VZ_LOG:
//     VZ_LOG(P7::Info, vz::log::Channel::Camera) << "opened " << name;
class LogWrapper
{
public:
    LogWrapper(TraceLevel level, vz::log::Channel channel);
    LogWrapper(TraceLevel level, vz::log::Channel channel, unsigned short line, char const* file, char const* function);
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

// The stream of a record that names the line and function where the macro is written. channel is a
// vz::log::Channel; anything else, a string included, does not compile.
#define VZ_LOG(level, channel) P7::LogWrapper((level), (channel), __LINE__, __FILE__, __func__).textStream()

// The stream of a record that names the given position, for helpers that log on behalf of a caller:
//     void logRefused(P7::SourceLocation const& where, QString const& key)
//     {
//         VZ_LOG_AT(P7::Error, vz::log::Channel::Settings, where) << "The value \"" << key << "\" could not be stored";
//     }
//     ... logRefused(VZ_HERE, key);
#define VZ_LOG_AT(level, channel, where)                                                                               \
    P7::LogWrapper((level), (channel), (where).line, (where).file, (where).function).textStream()
