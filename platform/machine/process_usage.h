#pragma once

#include <cstdint>
#include <string>

// What the running process costs the machine: the processor time its threads have used and the memory it holds
// resident. Nothing here throws; a failed query answers false and leaves its output untouched.
namespace platform::machine {

// A span of processor time as the kernel counts it: whole seconds and the microseconds beyond them.
struct CpuTime
{
    std::int64_t seconds = 0;
    std::int32_t microseconds = 0;
};

// User and system time, split between the threads still running and those that have ended. The kernel's
// process accounting already folds the time of ended threads into the process total, so everything is reported
// as live time and the ended times stay 0.
struct ProcessorTimes
{
    CpuTime liveUser;
    CpuTime liveSystem;
    CpuTime endedUser;
    CpuTime endedSystem;
};

bool processorTimes(ProcessorTimes* times);

// The resident size of this process in bytes: the resident page count of proc/self/statm (read below root; ""
// is the real file system) times the page size.
bool residentSize(std::uint64_t* bytes, std::string const& root = std::string());

} // namespace platform::machine
