/*
 * Ties a uniquely named directory on disk to an object's lifetime.
 */
#include "tests/support/temp_folder.h"

#include <stdexcept>

#include <stdlib.h>

namespace test_support {

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vz-log-test.XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the folder's real name.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

} // namespace test_support
