/*
 * Counts a process's open descriptors by walking its fd folder under /proc.
 */
#include "tests/support/open_descriptors.h"

#include <dirent.h>

#include <string>

namespace test_support {

std::size_t openDescriptors(long long pid)
{
    std::string const path = pid == 0 ? std::string("/proc/self/fd") : "/proc/" + std::to_string(pid) + "/fd";
    DIR* const folder = ::opendir(path.c_str());
    if (!folder)
        return 0;
    std::size_t count = 0;
    // Skips "." and ".."; the other entries are named by descriptor number.
    while (dirent* entry = ::readdir(folder))
        count += entry->d_name[0] != '.';
    ::closedir(folder);
    return count;
}

} // namespace test_support
