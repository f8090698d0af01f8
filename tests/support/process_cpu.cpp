/*
 * Reads the text files under /proc to tell how much processor time, how many write calls and how
 * many threads a process has. cpuTicks() parses one stat line, threadTicks() applies it to each
 * thread of a process, and threadWriteCalls() uses that map to turn a thread's name into its id.
 * The tick values are running totals, so a cost is the difference of two readings, which
 * percentOfACore() then scales.
 */
#include "tests/support/process_cpu.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

namespace test_support {

long long cpuTicks(std::string const& statPath, std::string* name)
{
    std::ifstream file(statPath);
    std::string line;
    if (!std::getline(file, line))
        return -1;
    std::size_t const open = line.find('(');
    std::size_t const close = line.rfind(')');
    // The last test keeps substr() below from throwing on a line cut off right after the name.
    if (open == std::string::npos || close == std::string::npos || close < open || close + 2 > line.size())
        return -1;
    if (name)
        *name = line.substr(open + 1, close - open - 1);
    // After the name: the state is field 3 of the line, utime 14 and stime 15.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    long long utime = -1;
    long long stime = -1;
    // The count starts at 3 because the pid and the name are already cut off. A line that ends
    // early leaves a time at -1, and the whole result is then -1.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::atoll(field.c_str());
        if (i == 15)
            stime = std::atoll(field.c_str());
    }
    return utime < 0 || stime < 0 ? -1 : utime + stime;
}

std::map<int, std::pair<std::string, long long>> threadTicks(int pid)
{
    std::map<int, std::pair<std::string, long long>> threads;
    std::error_code error;
    std::filesystem::path const tasks = "/proc/" + std::to_string(pid) + "/task";
    // With the error code, a process that is already gone gives an empty map instead of an
    // exception.
    for (auto const& entry : std::filesystem::directory_iterator(tasks, error)) {
        std::string name;
        long long const ticks = cpuTicks((entry.path() / "stat").string(), &name);
        if (ticks >= 0)
            threads[std::atoi(entry.path().filename().c_str())] = {name, ticks};
    }
    return threads;
}

long long threadWriteCalls(std::string const& threadName)
{
    for (auto const& [tid, thread] : threadTicks(int(::getpid()))) {
        if (thread.first != threadName)
            continue;
        std::ifstream io("/proc/self/task/" + std::to_string(tid) + "/io");
        std::string key;
        long long value = 0;
        // The file holds pairs such as "syscw: 42", so a key and a number are read at a time.
        while (io >> key >> value)
            if (key == "syscw:")
                return value;
        return -1;
    }
    return -1;
}

double percentOfACore(long long ticks, double seconds)
{
    // At 100 ticks a second, 50 ticks over 2 seconds are 25 percent.
    return 100.0 * double(ticks) / double(::sysconf(_SC_CLK_TCK)) / seconds;
}

int threadCount()
{
    // Static, so only the first call starts the extra thread; it is joined before the count and
    // does not add to it.
    static bool const warmedUp = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)warmedUp;
    int count = 0;
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
        (void)entry;
        ++count;
    }
    return count;
}

std::string threadNames()
{
    std::string names;
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        if (std::getline(comm, name))
            names += name + " ";
    }
    return names;
}

} // namespace test_support
