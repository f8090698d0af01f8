#pragma once

// What the audio benches share: a home of their own for the private sound server and the settings, the sound
// server's tools as child processes that end with the bench, the server's device list and the ports pw-link names, WAV
// files read back, and the processor time of the calling thread and of the whole process.

#include "tests/support/background_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace bench::audio {

using Clock = std::chrono::steady_clock;

// A folder of the bench's own under the system's temporary folder, made HOME (and the XDG folders and the
// program's data folders below it) for this process and what it starts: the private sound server's runtime folder,
// the settings store and every file of the run go there. Removed when destroyed.
class TemporaryHome
{
public:
    explicit TemporaryHome(char const* name)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + ".XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary home");
        m_path = pattern;
        ::setenv("HOME", m_path.c_str(), 1);
        for (auto const& [variable, folder] :
             {std::pair{"XDG_CONFIG_HOME", "/.config"}, std::pair{"XDG_DATA_HOME", "/.local/share"},
              std::pair{"XDG_CACHE_HOME", "/.cache"}, std::pair{"VEZMORA_DATA_HOME", "/vezmora-data"},
              std::pair{"VEZMORA_SHARED_HOME", "/vezmora-shared"}}) {
            std::filesystem::create_directories(m_path + folder);
            ::setenv(variable, (m_path + folder).c_str(), 1);
        }
        // The Debian tools, whatever a developer's PATH puts first (a version manager's python3 has no numpy).
        std::string const path = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", ("/usr/bin:/bin:/usr/sbin:/sbin:" + path).c_str(), 1);
    }
    ~TemporaryHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TemporaryHome(TemporaryHome const&) = delete;
    TemporaryHome& operator=(TemporaryHome const&) = delete;

    std::string const& path() const { return m_path; }

private:
    std::string m_path;
};

// A started program with its output in a log file. Ended (the stop signal, SIGKILL after 3 s) and reaped when
// destroyed; it also dies with the bench, should the bench crash.
class Process : public test_support::BackgroundProcess
{
public:
    Process(std::vector<std::string> const& arguments, std::string const& logPath, int stopSignal = SIGTERM)
        : m_stopSignal(stopSignal)
    {
        start(arguments, logPath);
    }
    ~Process() { stop(); }

    int exitCode() const { return exitStatus(); }
    void stop() { BackgroundProcess::stop(3000, m_stopSignal); }

private:
    int m_stopSignal;
};

// Runs a program to its end (killed after timeoutMs) and returns its exit code, -1 when it had to be killed; its
// output in `output`.
inline int run(std::vector<std::string> const& arguments, std::string const& logPath, std::string* output = nullptr,
               int timeoutMs = 20000)
{
    return test_support::runCommand(arguments, logPath, timeoutMs, output);
}

// A stereo WAV of 3 ms clicks of 2 kHz, the first at `firstClick` seconds and then one every `period`, made by ffmpeg;
// throws with ffmpeg's words when it cannot.
inline void makeClickFile(std::string const& path, int clicks, double firstClick, double period, int sampleRate,
                          std::string const& logPath)
{
    char expression[200];
    std::snprintf(expression, sizeof expression,
                  "aevalsrc=0.9*sin(2*PI*2000*t)*between(mod(t-%.3f\\,%.3f)\\,0\\,0.003)*gte(t\\,%.3f):s=%d:d=%.3f",
                  firstClick, period, firstClick, sampleRate, firstClick + clicks * period);
    std::string output;
    if (run({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", expression, "-ac",
             "2", "-c:a", "pcm_s16le", path},
            logPath, &output) != 0)
        throw std::runtime_error("ffmpeg could not make the clicks: " + output);
}

// Whether the sound server lists a source (sources true) or a sink by its server name, waiting up to timeoutMs.
inline bool waitForDevice(std::string const& name, bool sources, std::string const& logPath, int timeoutMs = 10000)
{
    auto const deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        std::string output;
        if (run({"pactl", "list", "short", sources ? "sources" : "sinks"}, logPath, &output, 5000) == 0) {
            std::istringstream lines(output);
            std::string line;
            while (std::getline(lines, line)) {
                std::istringstream fields(line);
                std::string index, listed;
                fields >> index >> listed;
                if (listed == name)
                    return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < deadline);
    return false;
}

// The node's output port for the left channel (or its first output port) as pw-link names it, empty when the
// node has none yet.
inline std::string outputPort(std::string const& node, std::string const& logs)
{
    std::string output;
    if (run({"pw-link", "-o"}, logs + "/pw-link.log", &output, 5000) != 0)
        return {};
    std::istringstream lines(output);
    std::string line, first;
    while (std::getline(lines, line)) {
        if (line.rfind(node + ":", 0) != 0)
            continue;
        if (line.find("FL") != std::string::npos)
            return line;
        if (first.empty())
            first = line;
    }
    return first;
}

inline std::string inputPort(std::string const& node, std::string const& channel, std::string const& logs)
{
    std::string output;
    if (run({"pw-link", "-i"}, logs + "/pw-link.log", &output, 5000) != 0)
        return {};
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(node + ":", 0) == 0 && line.find(channel) != std::string::npos)
            return line;
    return {};
}

inline std::string waitForPort(std::function<std::string()> const& find, std::string const& what)
{
    auto const deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        std::string const port = find();
        if (!port.empty())
            return port;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    throw std::runtime_error("no port of " + what + " appeared");
}

// The processor time of the calling thread, and of the whole process (every thread, user and system), in ns.
inline std::int64_t threadCpuNs()
{
    timespec time{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return std::int64_t(time.tv_sec) * 1000000000 + time.tv_nsec;
}

inline std::int64_t processCpuNs()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return (std::int64_t(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000000 +
           (std::int64_t(usage.ru_utime.tv_usec) + usage.ru_stime.tv_usec) * 1000;
}

// The processor time (user and system) of the children reaped so far, in seconds.
inline double childrenCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

} // namespace bench::audio
