#pragma once

#include "tests/support/temp_folder.h"

#include <filesystem>

#include <stdlib.h>
#include <sys/stat.h>

namespace test_support {

// A runtime folder of the test's own, so that sockets and locks never meet those of the machine or of other tests:
// "run" in a fresh temporary folder, made private (0700) as the programs expect, and XDG_RUNTIME_DIR while it
// lives. The variable is unset at the end; the temporary folder holds room for the test's other files.
class RuntimeFolder
{
public:
    RuntimeFolder()
    {
        std::filesystem::create_directories(runPath());
        ::chmod(runPath().c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runPath().c_str(), 1);
    }
    ~RuntimeFolder() { ::unsetenv("XDG_RUNTIME_DIR"); }
    RuntimeFolder(RuntimeFolder const&) = delete;
    RuntimeFolder& operator=(RuntimeFolder const&) = delete;

    // The temporary folder the runtime folder lies in.
    std::filesystem::path const& path() const { return m_folder.path(); }
    // The runtime folder itself.
    std::filesystem::path runPath() const { return m_folder.path() / "run"; }

private:
    TempFolder m_folder;
};

} // namespace test_support
