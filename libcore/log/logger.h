#pragma once

#include "libcore/log/log_wrapper.h"

#include <functional>
#include <map>
#include <string>

class QString;

namespace platform::log {
class IClient;
class ITrace;
} // namespace platform::log

namespace P7 {

// Opens the program's log and turns records into calls of the logging library. Start-up creates the one
// instance on the UI thread before anything logs; every thread then logs through the statics (normally by
// way of LogWrapper), which find the general trace by its shared name and drop the record when there is none.
class Logger
{
public:
    using Options = std::map<std::string, std::string>;

    // options are merged over the defaults of getConfig(), the given values winning.
    explicit Logger(Options const& options);
    ~Logger();

    Logger(Logger const&) = delete;
    Logger& operator=(Logger const&) = delete;

    // The default options, and the map a logger merges its own options into.
    static Options& getConfig();

    static void registerThread(QString const& name);
    static void unregisterThread();
    // False when the record went nowhere: no log is open (before the logger is made, after it is gone), or the
    // record could not be made.
    // The record is written under the channel's spelling (vz::log::channelName).
    static bool log(TraceLevel level, QString const& text, vz::log::Channel channel, unsigned short line,
                    char const* file, char const* function);

    // Whether the program runs with "--verbose": only then may the engine write diagnostics of its own (libcurl's
    // transfer trace, say) on the standard error stream, which is otherwise the user's. Off by default; set once at
    // start, read from any thread.
    static void setVerbose(bool verbose);
    static bool verbose();

    // Run on the UI thread when the process is asked to terminate (SIGTERM); without one, SIGTERM ends the
    // process. Call it on the UI thread, once a Qt application object exists.
    static void setTerminationHandler(std::function<void()> handler);

    static constexpr char _GeneralLogTraceName[] = "GeneralLog";

private:
    static std::function<void()> _termHandler;

    platform::log::IClient* m_client = nullptr;
    platform::log::ITrace* m_trace = nullptr;
};

} // namespace P7
