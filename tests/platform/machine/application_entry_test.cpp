#include "platform/machine/application_entry.h"

#include "tests/support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using platform::machine::ApplicationEntry;
using platform::machine::applicationFolders;
using platform::machine::findApplicationEntry;
using ::testing::ElementsAre;

void writeEntry(fs::path const& path, std::string const& body)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << body;
}

std::string entry(std::string const& name, std::string const& exec, std::string const& more = "")
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nName[de]=Lokal\nExec=" + exec + "\nIcon=icon-" +
           name + "\n" + more;
}

class ApplicationEntryTest : public testing::Test
{
protected:
    std::string find(std::string const& executable) const
    {
        ApplicationEntry found;
        if (!findApplicationEntry(executable,
                                  {(user.path() / "applications").string(), (system.path() / "applications").string()},
                                  &found))
            return "-";
        return found.name + "|" + found.icon + "|" + fs::path(found.path).filename().string();
    }

    test_support::TempFolder user;
    test_support::TempFolder system;
};

TEST_F(ApplicationEntryTest, TheFirstEntryThatStartsTheProgramIsFound)
{
    fs::path const program = system.path() / "bin/tool";
    writeEntry(program, "");
    fs::create_symlink(program, system.path() / "bin/tool-link");
    fs::path const apps = system.path() / "applications";
    writeEntry(apps / "a-hidden.desktop", entry("Hidden", program.string(), "Hidden=true\n"));
    writeEntry(apps / "b-link.desktop", "[Desktop Entry]\nType=Link\nName=Link\nExec=" + program.string() + "\n");
    writeEntry(apps / "c-other-group.desktop",
               "[Desktop Entry]\nType=Application\nName=Group\nExec=nothing\n[Desktop Action x]\nExec=" +
                   program.string() + "\n");
    writeEntry(apps / "d-tool.desktop", entry("Tool", "\"" + (system.path() / "bin/tool-link").string() + "\" %U"));
    writeEntry(apps / "notes.txt", entry("Text", program.string()));
    EXPECT_EQ(find(program.string()), "Tool|icon-Tool|d-tool.desktop");
}

TEST_F(ApplicationEntryTest, BareNamesMatchByFileNameAndTheUserFolderComesFirst)
{
    writeEntry(system.path() / "applications/editor.desktop", entry("System editor", "editor --new-window"));
    writeEntry(system.path() / "applications/viewer.desktop", entry("Viewer", "viewer"));
    EXPECT_EQ(find("/usr/bin/editor"), "System editor|icon-System editor|editor.desktop");

    // The user's copy of the same file hides the system's, even when it no longer starts the program.
    writeEntry(user.path() / "applications/editor.desktop", entry("Mine", "editor"));
    writeEntry(user.path() / "applications/viewer.desktop", entry("Gone", "other-viewer"));
    EXPECT_EQ(find("/usr/bin/editor"), "Mine|icon-Mine|editor.desktop");
    EXPECT_EQ(find("/usr/bin/viewer"), "-");
    EXPECT_EQ(find("/usr/bin/unknown"), "-");
    EXPECT_EQ(find(""), "-");
}

TEST(ApplicationFoldersTest, TheXdgFoldersAreUsedInOrder)
{
    std::string const savedDataHome = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    std::string const savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_DATA_HOME", "/home/u/data", 1);
    setenv("XDG_DATA_DIRS", "/a::/b", 1);
    EXPECT_THAT(applicationFolders(), ElementsAre("/home/u/data/applications", "/a/applications", "/b/applications"));
    unsetenv("XDG_DATA_DIRS");
    setenv("HOME", "/home/v", 1);
    unsetenv("XDG_DATA_HOME");
    EXPECT_THAT(applicationFolders(), ElementsAre("/home/v/.local/share/applications", "/usr/local/share/applications",
                                                  "/usr/share/applications"));
    setenv("XDG_DATA_HOME", savedDataHome.c_str(), 1);
    setenv("HOME", savedHome.c_str(), 1);
}

} // namespace
