#pragma once

// The camera-extension program a bench starts, and its process once it runs. Each including bench defines
// VZ_BENCH_EXTENSION_PROGRAM, the path the program was built at.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace bench {

// The program beside this bench's build (<build>/bench/<this> and <build>/main/vezmora-camera-extension), or else
// the path it was built at.
inline std::string builtCameraExtension()
{
    std::error_code error;
    auto const self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        auto const sibling = self.parent_path().parent_path() / "main" / "vezmora-camera-extension";
        if (std::filesystem::exists(sibling))
            return sibling.string();
    }
    return VZ_BENCH_EXTENSION_PROGRAM;
}

// The process whose executable is the program (the extension is started detached, so it is no child of ours); 0
// when none runs.
inline pid_t processRunning(std::string const& program)
{
    std::error_code error;
    auto const wanted = std::filesystem::canonical(program, error);
    if (error)
        return 0;
    for (auto const& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::string const name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code linkError;
        auto const exe = std::filesystem::read_symlink(entry.path() / "exe", linkError);
        if (!linkError && exe == wanted)
            return pid_t(std::stoi(name));
    }
    return 0;
}

} // namespace bench
