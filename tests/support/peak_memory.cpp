#include "tests/support/peak_memory.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace test_support {

namespace {

// One "Name:   value kB" line of /proc/self/status, in KiB; -1 when there is none.
long long statusKiB(std::string const& name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name, 0) == 0)
            return std::atoll(line.c_str() + name.size());
    }
    return -1;
}

} // namespace

long long peakResidentKiB()
{
    return statusKiB("VmHWM:");
}

long long residentKiB()
{
    return statusKiB("VmRSS:");
}

long long anonymousResidentKiB()
{
    return statusKiB("RssAnon:");
}

void resetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace test_support
