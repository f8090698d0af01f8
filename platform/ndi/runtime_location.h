#pragma once

// Where the program finds its NDI runtime library when no setting names one. Link `vz_ndi_runtime_location` for
// the build tree's path; the header alone works too (then only the places next to the program are tried).
//
// The order: the environment variable VEZMORA_NDI_RUNTIME (a full path), then the library next to the running
// program, then in the lib folder beside the program's folder (bin/../lib of an installation; build/main/../lib
// of the build tree, where the build puts it), then the build tree's own path. The loader that takes a setting
// asks the setting first and this only when the setting is empty.

#include <unistd.h>

#include <cstdlib>
#include <string>

#ifndef VZ_NDI_RUNTIME_BUILD_PATH
#define VZ_NDI_RUNTIME_BUILD_PATH ""
#endif

namespace platform::ndi {

constexpr char const* RuntimeEnvironmentVariable = "VEZMORA_NDI_RUNTIME";
constexpr char const* RuntimeFileName = "libvezmora-ndi.so";
constexpr char const* RuntimeBuildPath = VZ_NDI_RUNTIME_BUILD_PATH;

// The first of the places above that holds the library; the build tree's path (maybe empty) when none does.
inline std::string defaultRuntimePath()
{
    if (char const* named = std::getenv(RuntimeEnvironmentVariable); named != nullptr && *named != '\0') {
        return named;
    }
    char self[4096] = {};
    ssize_t const length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        std::string folder(self, std::size_t(length));
        folder.erase(folder.find_last_of('/') + 1);
        for (std::string const& candidate : {folder + RuntimeFileName, folder + "../lib/" + RuntimeFileName}) {
            if (::access(candidate.c_str(), R_OK) == 0) {
                return candidate;
            }
        }
    }
    return RuntimeBuildPath;
}

} // namespace platform::ndi
