#include "libcore/misc/login_items.h"

#include "platform/machine/login_items.h"

#include "tests/support/log_reader.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace machine = platform::machine;
using test_support::readFile;
using test_support::writeFileMakingFolders;

std::vector<std::string> fileNames(fs::path const& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (auto const& entry : fs::directory_iterator(folder, ec)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string applicationPath()
{
    return QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
}

// Exec lines as other programs write them, and the program each one starts.
struct ExecCase
{
    char const* entry;
    char const* program;
};

ExecCase const kExecCases[] = {
    {"[Desktop Entry]\nExec=/opt/app/bin/app --minimized %U\n", "/opt/app/bin/app"},
    {"[Desktop Entry]\nExec = /opt/app/bin/app\n", "/opt/app/bin/app"},
    {"[Desktop Entry]\nExec=\"/opt/my app/bin/app\" --flag\n", "/opt/my app/bin/app"},
    // A backslash inside quotes is doubled by the quoting and again by the string escapes.
    {"[Desktop Entry]\nExec=\"/opt/a\\\\\\\\b/app\"\n", "/opt/a\\b/app"},
    {"[Desktop Entry]\nExec=\"/opt/\\\\\"q\\\\\"/\\\\$x/\\\\`y\"\n", "/opt/\"q\"/$x/`y"},
    {"[Desktop Entry]\nExec=/opt/100%%/app\n", "/opt/100%/app"},
    // The string escapes come first, so an escaped blank outside quotes still ends the word.
    {"[Desktop Entry]\nExec=/opt/app\\sdir/app\n", "/opt/app"},
    {"[Desktop Entry]\nExec=\"/opt/app\\sdir/app\"\n", "/opt/app dir/app"},
    {"# comment\n[Desktop Entry]\nName=x\n\nExec=/a\nExec=/b\n", "/a"},
    // Only the main group counts, and only the key itself.
    {"[Desktop Action new]\nExec=/opt/other\n[Desktop Entry]\nExec=/opt/app\n", "/opt/app"},
    {"[Desktop Entry]\nExec[de]=/opt/de\nTryExec=/opt/try\n", ""},
    {"[Other]\nExec=/opt/app\n", ""},
    {"Exec=/opt/app\n", ""},
    {"[Desktop Entry]\nExec=\"/opt/unterminated\n", ""},
    {"[Desktop Entry]\nExec=\n", ""},
    {"", ""},
};

TEST(LoginItems, TheProgramIsTheFirstWordOfTheMainGroupsExecLine)
{
    test_support::TempFolder folder;
    int index = 0;
    for (ExecCase const& c : kExecCases) {
        fs::path const file = folder.path() / ("case" + std::to_string(index++) + ".desktop");
        writeFileMakingFolders(file, c.entry);
        EXPECT_EQ(machine::loginItemProgram(file.string()), c.program) << c.entry;
    }
    EXPECT_EQ(machine::loginItemProgram((folder.path() / "missing.desktop").string()), "");
}

TEST(LoginItems, AnAddedEntryStartsExactlyTheProgramWhateverItsPathHolds)
{
    test_support::TempFolder folder;
    std::string const autostart = (folder.path() / "autostart").string();
    std::string const programs[] = {"/usr/bin/vezmora", "/opt/my apps/vezmora", "/opt/a\"b/$HOME/`x`/c\\d/100%/e",
                                    " /lead/space", "/tab\there"};
    for (std::string const& program : programs) {
        std::string const entry = machine::addLoginItem(autostart, "vezmora", "Vezmora", program);
        ASSERT_FALSE(entry.empty()) << program;
        EXPECT_EQ(machine::loginItemProgram(entry), program);
        EXPECT_EQ(machine::loginItemsOf(autostart, program), std::vector<std::string>{entry});
        ASSERT_TRUE(machine::removeLoginItems(autostart, program));
        EXPECT_TRUE(machine::loginItemsOf(autostart, program).empty());
    }
}

TEST(LoginItems, AddNeverOverwritesAndRemoveTakesOnlyTheProgramsEntries)
{
    test_support::TempFolder folder;
    fs::path const autostart = folder.path() / "autostart";
    std::string const program = "/opt/vezmora/vezmora";
    // Another program's entry already has the first name.
    writeFileMakingFolders(autostart / "vezmora.desktop", "[Desktop Entry]\nType=Application\nExec=/usr/bin/other\n");
    writeFileMakingFolders(autostart / "notes.txt", std::string("[Desktop Entry]\nExec=") + program + "\n");

    std::string const first = machine::addLoginItem(autostart.string(), "vezmora", "Vezmora", program);
    std::string const second = machine::addLoginItem(autostart.string(), "vezmora", "Vezmora", program);
    EXPECT_EQ(fs::path(first).filename(), "vezmora-1.desktop");
    EXPECT_EQ(fs::path(second).filename(), "vezmora-2.desktop");
    EXPECT_EQ(machine::loginItemsOf(autostart.string(), program), (std::vector<std::string>{first, second}));
    EXPECT_EQ(readFile(first), "[Desktop Entry]\nType=Application\nName=Vezmora\nExec=\"/opt/vezmora/vezmora\"\n");

    EXPECT_TRUE(machine::removeLoginItems(autostart.string(), program));
    // Files that are not desktop entries are no login items, whatever they hold.
    EXPECT_EQ(fileNames(autostart), (std::vector<std::string>{"notes.txt", "vezmora.desktop"}));
    EXPECT_EQ(machine::loginItemProgram((autostart / "vezmora.desktop").string()), "/usr/bin/other");
}

TEST(LoginItems, AMissingOrUnusableFolderHoldsNothingAndAddCreatesIt)
{
    test_support::TempFolder folder;
    std::string const program = "/opt/vezmora/vezmora";
    fs::path const missing = folder.path() / "a/b/autostart";
    EXPECT_TRUE(machine::loginItemsOf(missing.string(), program).empty());
    EXPECT_TRUE(machine::removeLoginItems(missing.string(), program));
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_FALSE(machine::addLoginItem(missing.string(), "vezmora", "Vezmora", program).empty());
    EXPECT_EQ(machine::loginItemsOf(missing.string(), program).size(), 1u);

    // A file where the folder should be.
    fs::path const blocked = folder.path() / "blocked";
    writeFileMakingFolders(blocked, "not a folder");
    EXPECT_TRUE(machine::loginItemsOf(blocked.string(), program).empty());
    EXPECT_TRUE(machine::addLoginItem(blocked.string(), "vezmora", "Vezmora", program).empty());
    EXPECT_TRUE(machine::removeLoginItems(blocked.string(), program));
    EXPECT_EQ(readFile(blocked), "not a folder");

    EXPECT_TRUE(machine::loginItemsOf("", program).empty());
    EXPECT_TRUE(machine::addLoginItem("", "vezmora", "Vezmora", program).empty());
}

// The session's folder follows XDG_CONFIG_HOME, and HOME when that gives none.
class LoginItemsOfTheSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedConfig_ = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        hadConfig_ = std::getenv("XDG_CONFIG_HOME") != nullptr;
        savedHome_ = std::getenv("HOME") ? std::getenv("HOME") : "";
        setenv("XDG_CONFIG_HOME", (home_.path() / "config").c_str(), 1);
        setenv("HOME", home_.path().c_str(), 1);
    }
    void TearDown() override
    {
        if (hadConfig_) {
            setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
        setenv("HOME", savedHome_.c_str(), 1);
    }

    test_support::TempFolder home_;
    fs::path autostart() const { return home_.path() / "config/autostart"; }

private:
    std::string savedConfig_;
    std::string savedHome_;
    bool hadConfig_ = false;
};

TEST_F(LoginItemsOfTheSession, TheFolderComesFromTheEnvironment)
{
    EXPECT_EQ(machine::autostartFolder(), autostart().string());
    for (char const* unusable : {"", "relative/config"}) {
        setenv("XDG_CONFIG_HOME", unusable, 1);
        EXPECT_EQ(machine::autostartFolder(), (home_.path() / ".config/autostart").string()) << unusable;
    }
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(machine::autostartFolder(), (home_.path() / ".config/autostart").string());
    unsetenv("HOME");
    EXPECT_EQ(machine::autostartFolder(), "");
}

TEST_F(LoginItemsOfTheSession, TwoEntriesOfTheApplicationAreFoundAndBothRemoved)
{
    ASSERT_FALSE(applicationPath().empty());
    EXPECT_FALSE(core::misc::isVezmoraLaunchAtStartup());
    EXPECT_TRUE(core::misc::removeVezmoraFromStartup());

    ASSERT_TRUE(core::misc::addVezmoraToStartup());
    EXPECT_TRUE(core::misc::isVezmoraLaunchAtStartup());
    EXPECT_TRUE(isAppLaunchAtStartup());
    ASSERT_TRUE(addAppAsLoginItem());
    EXPECT_EQ(fileNames(autostart()), (std::vector<std::string>{"vezmora-1.desktop", "vezmora.desktop"}));
    std::string const content = readFile(autostart() / "vezmora.desktop");
    EXPECT_NE(content.find("\nType=Application\n"), std::string::npos) << content;
    EXPECT_NE(content.find("\nName=Vezmora\n"), std::string::npos) << content;
    EXPECT_EQ(machine::loginItemProgram((autostart() / "vezmora-1.desktop").string()), applicationPath());

    // Another program's entry, and one naming this program's path as a mere argument, are left alone.
    writeFileMakingFolders(autostart() / "other.desktop",
                           "[Desktop Entry]\nExec=/usr/bin/env " + applicationPath() + "\n");
    EXPECT_TRUE(core::misc::removeVezmoraFromStartup());
    EXPECT_FALSE(core::misc::isVezmoraLaunchAtStartup());
    EXPECT_EQ(fileNames(autostart()), std::vector<std::string>{"other.desktop"});

    EXPECT_TRUE(deleteAppFromLoginItem());
}

TEST_F(LoginItemsOfTheSession, AnEntryForAnotherCopyOfTheProgramDoesNotCount)
{
    writeFileMakingFolders(autostart() / "vezmora.desktop",
                           "[Desktop Entry]\nExec=\"" + applicationPath() + ".old\"\n");
    writeFileMakingFolders(autostart() / "upper.desktop", "[Desktop Entry]\nExec=\"" + applicationPath() + "/\"\n");
    EXPECT_FALSE(core::misc::isVezmoraLaunchAtStartup());
    EXPECT_TRUE(core::misc::removeVezmoraFromStartup());
    EXPECT_EQ(fileNames(autostart()).size(), 2u);
}

TEST_F(LoginItemsOfTheSession, WithoutAFolderToWriteToAddFailsAndNothingIsThere)
{
    writeFileMakingFolders(home_.path() / "config/autostart", "a file, not a folder");
    EXPECT_FALSE(core::misc::addVezmoraToStartup());
    EXPECT_FALSE(core::misc::isVezmoraLaunchAtStartup());
    EXPECT_TRUE(core::misc::removeVezmoraFromStartup());
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
