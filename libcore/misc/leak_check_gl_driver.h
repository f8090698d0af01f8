#pragma once

// For the AddressSanitizer tree: keeps Mesa's OpenGL driver loaded until the process ends. The driver keeps a few
// allocations for the life of the process, and LeakSanitizer checks at the very end; by then the X connection has
// gone with the application object and taken the driver (swrast_dri.so) with it, so that its allocations are named
// by no library and no suppression of tests/support/lsan.supp can match them. Included by the one source of each
// program that makes its application object (the test programs' common start, the program's entry, the tools);
// in other builds it is empty.

#if defined(VZ_ASAN)
#include <QCoreApplication>

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

namespace core::misc::leak_check {

// Every OpenGL driver loaded now becomes one that is never unloaded. Run as the application object goes, before
// the X connection does.
inline void keepGlDriversLoaded()
{
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* found) {
            char const* const name = info->dlpi_name;
            std::size_t const length = name ? std::strlen(name) : 0;
            if (length > 7 && std::strstr(name, "/dri/") && std::strcmp(name + length - 7, "_dri.so") == 0)
                static_cast<std::vector<std::string>*>(found)->emplace_back(name);
            return 0;
        },
        &drivers);
    // Outside the iteration, which holds the loader's lock. RTLD_NOLOAD only marks a library already loaded.
    for (std::string const& driver : drivers)
        dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

inline void keepGlDriversAtQuit()
{
    qAddPostRoutine(&keepGlDriversLoaded);
}

} // namespace core::misc::leak_check

static void vzKeepGlDriversAtQuit()
{
    core::misc::leak_check::keepGlDriversAtQuit();
}
Q_COREAPP_STARTUP_FUNCTION(vzKeepGlDriversAtQuit)
#endif
