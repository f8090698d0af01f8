#pragma once

// A program a test starts and leaves running in the background (a daemon, a recorder, a player): its output goes
// to a file, and it gets a signal of the test's choosing when the test process dies, so that a crashed test
// leaves nothing behind. Everything is prepared before the fork; the child only calls exec, as a process with
// threads must.
//
//     test_support::BackgroundProcess player;
//     player.start({"pw-cat", "--playback", file}, folder + "/pw-cat.log");
//     ...
//     player.stop();   // SIGTERM, SIGKILL after 5 s, reaped (the destructor does the same)

#include <sys/types.h>

#include <csignal>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// Sets an environment variable of this process (and so of the processes it starts next) for its lifetime, and
// puts back the value it had, or its absence.
class EnvironmentChange
{
public:
    EnvironmentChange(char const* name, std::string const& value);
    ~EnvironmentChange();
    EnvironmentChange(EnvironmentChange const&) = delete;
    EnvironmentChange& operator=(EnvironmentChange const&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// The full path of a program on PATH (a name with a slash is taken as a path); std::runtime_error naming the
// package list when there is none.
std::string findProgram(std::string const& name);

// The whole of a file, empty when it cannot be read.
std::string readTextFile(std::string const& path);
// The last `bytes` of a text (a log for a failure message), with "..." in front when it was cut.
std::string lastPart(std::string const& text, std::size_t bytes = 2000);

class BackgroundProcess
{
public:
    BackgroundProcess() = default;
    // Stops it when it still runs.
    ~BackgroundProcess();
    BackgroundProcess(BackgroundProcess const&) = delete;
    BackgroundProcess& operator=(BackgroundProcess const&) = delete;

    // Starts arguments[0] (looked up on PATH) with stdin on /dev/null and stdout and stderr into logPath;
    // `environment` replaces or adds variables for it alone. Throws std::runtime_error when it cannot start.
    void start(std::vector<std::string> const& arguments, std::string const& logPath, int deathSignal = SIGKILL,
               std::map<std::string, std::string> const& environment = {});
    // Reaps it when it has ended.
    bool running();
    // Waits for it to end by itself; false when it still runs after timeoutMs.
    bool waitFor(int timeoutMs);
    // Sends a signal when it runs.
    void kill(int signal);
    // `signal` first, then SIGKILL when it has not ended after graceMs; reaped either way.
    void stop(int graceMs = 5000, int signal = SIGTERM);
    // The exit code, or 128 + the signal, once it has ended; -1 before.
    int exitStatus() const;
    std::string log() const;
    std::string const& name() const { return m_name; }
    std::string const& logPath() const { return m_logPath; }
    // 0 when it is not running.
    pid_t pid() const { return m_pid; }

private:
    std::string m_name;
    std::string m_logPath;
    pid_t m_pid = 0;
    int m_status = 0;
    bool m_ended = false;
};

// Runs a short command to its end (killed after timeoutMs); its exit status, -1 when it had to be killed, and its
// output in `output`.
int runCommand(std::vector<std::string> const& arguments, std::string const& logPath, int timeoutMs,
               std::string* output = nullptr);

} // namespace test_support
