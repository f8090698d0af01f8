#include "platform/machine/process_usage.h"

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

namespace platform::machine {

namespace {

CpuTime toCpuTime(timeval const& value)
{
    CpuTime time;
    time.seconds = static_cast<std::int64_t>(value.tv_sec);
    time.microseconds = static_cast<std::int32_t>(value.tv_usec);
    return time;
}

} // namespace

bool processorTimes(ProcessorTimes* times)
{
    if (!times) {
        return false;
    }
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) {
        return false;
    }
    *times = ProcessorTimes{};
    times->liveUser = toCpuTime(usage.ru_utime);
    times->liveSystem = toCpuTime(usage.ru_stime);
    return true;
}

bool residentSize(std::uint64_t* bytes, std::string const& root)
{
    if (!bytes) {
        return false;
    }
    std::ifstream statm(root + "/proc/self/statm");
    // The first field is the total program size, the second the resident part, both in pages.
    unsigned long long totalPages = 0;
    unsigned long long residentPages = 0;
    if (!(statm >> totalPages >> residentPages)) {
        return false;
    }
    long const pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0) {
        return false;
    }
    *bytes = static_cast<std::uint64_t>(residentPages) * static_cast<std::uint64_t>(pageSize);
    return true;
}

} // namespace platform::machine
