#pragma once

// A small logging library: a client owns a folder of rolling text log files, a trace is a named record
// writer on a client that the threads of the process find by the name it is shared under.
//
// Every record is one line of tab-separated fields, ending in '\n':
//     time  level  thread  module  file:line  function  text
// time is local "yyyy-MM-dd hh:mm:ss.zzz"; thread is the name the thread registered, else its kernel thread id;
// module, position and function are empty when not given. Line ends and other control characters inside
// a field are written as "\n", "\r" and "\xHH" (and tabs as "\t" outside the text), so a record never
// spans two lines.
//
// Records are kept in memory and written out by the library: shortly after they are made (the
// "/P7.Flush" delay), when the buffer fills and when the client goes away. P7_Exceptional_Flush()
// writes what is still held from a signal handler.

#include <cstdarg>
#include <cstdint>
#include <string>

namespace platform::log {

enum class Level : int
{
    Trace = 0,
    Debug = 1,
    Info = 2,
    Warning = 3,
    Error = 4,
    Critical = 5,
};

// Handle of a module name registered with a trace; NoModule writes the record without a module.
using ModuleId = std::uint32_t;
inline constexpr ModuleId NoModule = 0;

// Reference counted: the creator holds the first reference; the last release writes out what is still
// buffered and closes the file.
class IClient
{
public:
    virtual void addRef() = 0;
    virtual void release() = 0;

protected:
    virtual ~IClient() = default;
};

// Reference counted like the client; a trace holds a reference to its client. Any thread may use a trace.
class ITrace
{
public:
    // Names the calling thread in the records it writes through this trace (replacing an earlier name).
    virtual bool registerThread(char const* name) = 0;
    virtual bool unregisterThread() = 0;
    // The same name always gives the same handle.
    virtual bool registerModule(char const* name, ModuleId* module) = 0;

    // One record; the text is made from a printf-style format. id is accepted for callers that number
    // their formats and is not written.
    bool trace(std::uint16_t id, Level level, ModuleId module, std::uint16_t line, char const* file,
               char const* function, char const* format, ...) __attribute__((format(printf, 8, 9)))
    {
        va_list args;
        va_start(args, format);
        bool const written = traceV(id, level, module, line, file, function, format, args);
        va_end(args);
        return written;
    }
    virtual bool traceV(std::uint16_t id, Level level, ModuleId module, std::uint16_t line, char const* file,
                        char const* function, char const* format, va_list args) = 0;

    // Makes the trace findable by P7_Get_Shared_Trace(name) while it lives. false when another trace
    // holds the name or this one is already shared under another name.
    virtual bool share(char const* name) = 0;

    virtual void addRef() = 0;
    virtual void release() = 0;

protected:
    virtual ~ITrace() = default;
};

} // namespace platform::log

// Creates a client from an argument string of "/Option=value" items separated by spaces, each in double
// quotes or free of spaces:
//     "/P7.Dir=<folder>"   where the files go (created when missing; default: the working folder)
//     "/P7.Name=<prefix>"  files are named <prefix>_<yyyyMMdd-hhmmss-zzz>.log (default "log")
//     "/P7.Roll=<size>"    a new file when the current one would pass this size: "10mb", "512kb", "1000b"
//     "/P7.Files=<count>"  at most this many files of the prefix in the folder; the oldest go (default 10)
//     "/P7.Sink=FileBin"   the only sink there is
//     "/P7.Flush=<ms>"     the longest time a record waits in memory (default 100)
// Other options are ignored. Returns null when an option is malformed or the folder cannot be created or
// written; error, when given, then receives the reason.
platform::log::IClient* P7_Create_Client(char const* arguments, std::string* error = nullptr);

// A trace on the client; no trace options exist, configuration is ignored. Null without a client or name.
platform::log::ITrace* P7_Create_Trace(platform::log::IClient* client, char const* name,
                                       char const* configuration = nullptr);

// The trace shared under name with a reference added for the caller, or null.
platform::log::ITrace* P7_Get_Shared_Trace(char const* name);

// Writes the records every client still holds, using nothing but write(2): callable from a signal handler.
void P7_Exceptional_Flush();
