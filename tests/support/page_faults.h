#pragma once

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

// The minor page faults of the test process (all its threads) so far: field 10 of /proc/self/stat. A producer that
// makes and clears a fresh frame for every frame faults in its pages anew each time the allocator gave them back to
// the system; one that reuses its buffers does not, so the count over many frames in steady state tells them apart.
namespace test_support {

// -1 when the kernel does not tell.
inline long minorPageFaults()
{
    std::ifstream file("/proc/self/stat");
    std::string const text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name in field 2 may hold spaces; the fields after it are counted from its closing parenthesis.
    std::size_t const close = text.rfind(')');
    if (close == std::string::npos || close + 2 > text.size())
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int number = 3; fields >> field; ++number) {
        if (number == 10)
            return std::atol(field.c_str());
    }
    return -1;
}

// The minor page faults of the calling thread only, for a producer whose work runs on the caller's thread while
// other threads of the test (a sender, a socket reader) allocate on their own; -1 when the kernel does not tell.
inline long minorPageFaultsOfThisThread()
{
    rusage usage{};
    if (getrusage(RUSAGE_THREAD, &usage) != 0)
        return -1;
    return usage.ru_minflt;
}

} // namespace test_support
