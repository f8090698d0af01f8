#include "tests/support/hostile_archives.h"

#include "tests/support/shared_fixture.h"

#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace test_support {

void makeHostileArchives(QString const& folder)
{
    // The script runs once per build tree and its archives are copied: it takes seconds, and each entry that reads
    // them is a program of its own.
    std::filesystem::path const script = std::filesystem::path(qEnvironmentVariable("VZ_SOURCE_DIR").toStdString()) /
                                         "tests/libcore/misc/hostile_zips.py";
    // A folder output: its path ends in a separator.
    std::filesystem::path const target = std::filesystem::path(folder.toStdString()) / "";
    try {
        runSharedCommand({"hostile-zips", {"python3", script.string(), target.string()}, {script}, {target}});
    } catch (std::exception const& e) {
        FAIL() << e.what();
    }
}

} // namespace test_support
