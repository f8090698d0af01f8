#pragma once

// CPU time of processes and threads as /proc counts it (utime + stime), for tests and benches that measure what a
// program costs.

#include <map>
#include <string>

namespace test_support {

// utime + stime in clock ticks of a /proc stat file (/proc/<pid>/stat, /proc/<pid>/task/<tid>/stat); -1 when it
// cannot be read. name, when given, receives the process's or thread's name (which may hold spaces and parentheses,
// so the fields are counted from the last ')').
long long cpuTicks(std::string const& statPath, std::string* name = nullptr);

// Every thread of a process by thread id: its name and its ticks.
std::map<int, std::pair<std::string, long long>> threadTicks(int pid);

// The write calls (write, writev, pwrite: "syscw" in /proc/<pid>/task/<tid>/io) made so far by this process's
// thread of that name; -1 when there is no such thread or its counts cannot be read.
long long threadWriteCalls(std::string const& threadName);

// Ticks spent over `seconds` as a percentage of one core.
double percentOfACore(long long ticks, double seconds);

// The threads of this process now, from /proc. A thread sanitizer starts one of its own along with the process's
// first new thread: a short-lived thread takes care of that before the first count.
int threadCount();
// Their names, for the message of a failed check.
std::string threadNames();

} // namespace test_support
