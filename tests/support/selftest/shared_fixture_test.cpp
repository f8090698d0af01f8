// The build tree's shared fixtures: made once whoever asks at the same time, never left half made, and made anew
// when the script they come from changes.

#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/shared_fixture.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace {

namespace fs = std::filesystem;
using test_support::fileBytes;
using test_support::FixtureRecipe;
using test_support::sharedFixture;
using test_support::writeFile;

// A recipe that runs `sh script folder`, the script's bytes in its key.
FixtureRecipe scriptRecipe(fs::path const& script)
{
    return {"selftest", "sh " + script.string() + " <folder>", {script}};
}

fs::path runScript(fs::path const& script)
{
    return sharedFixture(scriptRecipe(script), [&](fs::path const& folder) {
        auto const result = test_support::runCommand({"sh", script.string(), folder.string()});
        if (result.status != 0)
            throw std::runtime_error("the script failed: " + result.output);
    });
}

// The names in the cache folder, sorted, without the lock files.
std::vector<std::string> madeFolders(fs::path const& cache)
{
    std::vector<std::string> names;
    for (auto const& entry : fs::directory_iterator(cache)) {
        if (entry.path().extension() != ".lock")
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

int lineCount(fs::path const& file)
{
    std::ifstream in(file);
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines;
}

// Whether the process waits for a flock (its line in /proc/locks starts with "->").
bool waitsOnFlock(qint64 pid)
{
    std::ifstream in("/proc/locks");
    std::string const owner = " " + std::to_string(pid) + " ";
    for (std::string line; std::getline(in, line);) {
        if (line.find("-> FLOCK") != std::string::npos && line.find(owner) != std::string::npos)
            return true;
    }
    return false;
}

// The cache of the test, in VZ_TEST_FIXTURE_CACHE while it lives (the entry's own value comes back after).
class CacheFolder
{
public:
    CacheFolder()
    {
        if (char const* value = std::getenv("VZ_TEST_FIXTURE_CACHE"))
            m_saved = value, m_had = true;
        setenv("VZ_TEST_FIXTURE_CACHE", path().c_str(), 1);
    }
    ~CacheFolder()
    {
        if (m_had)
            setenv("VZ_TEST_FIXTURE_CACHE", m_saved.c_str(), 1);
        else
            unsetenv("VZ_TEST_FIXTURE_CACHE");
    }
    fs::path path() const { return m_root.path() / "cache"; }
    QString qpath() const { return QString::fromStdString(path().string()); }

private:
    test_support::TempFolder m_root;
    std::string m_saved;
    bool m_had = false;
};

// The children: each asks for the fixture of the script in FIXTURE_SCRIPT.
TEST(SharedFixtureChild, DISABLED_AsksForTheFixture)
{
    fs::path const folder = runScript(std::getenv("FIXTURE_SCRIPT"));
    EXPECT_EQ(fileBytes(folder / "made.txt"), "made\n");
}

TEST(SharedFixtureChild, DISABLED_DiesWhileMaking)
{
    fs::path const script = std::getenv("FIXTURE_SCRIPT");
    sharedFixture(scriptRecipe(script), [](fs::path const& folder) {
        writeFile(folder / "made.txt", "half\n");
        _exit(3);
    });
}

TEST(SharedFixture, TwoProcessesAskingAtOnceMakeItOnce)
{
    CacheFolder const cache;
    test_support::TempFolder work;
    fs::path const count = work.path() / "count";
    fs::path const go = work.path() / "go";
    ASSERT_EQ(mkfifo(go.c_str(), 0600), 0);
    // The maker counts itself, then waits for the test's word, so that the second process asks while it makes.
    fs::path const script = work.path() / "make.sh";
    writeFile(script,
              "echo run >> '" + count.string() + "'\nread word < '" + go.string() + "'\necho made > \"$1/made.txt\"\n");
    test_support::ChildEnvironment const environment{{"VZ_TEST_FIXTURE_CACHE", cache.qpath()},
                                                     {"FIXTURE_SCRIPT", QString::fromStdString(script.string())}};

    QProcess first;
    test_support::startChild(first, "SharedFixtureChild.DISABLED_AsksForTheFixture", environment);
    ASSERT_TRUE(test_support::eventually([&] { return lineCount(count) == 1; }, 20000));
    QProcess second;
    test_support::startChild(second, "SharedFixtureChild.DISABLED_AsksForTheFixture", environment);
    bool const secondWaits = test_support::eventually([&] { return waitsOnFlock(second.processId()); }, 20000);
    // The word goes to the maker however the wait went, so that neither child is left waiting on the pipe.
    int fd = -1;
    test_support::eventually([&] { return (fd = ::open(go.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }, 20000);
    if (fd >= 0) {
        ASSERT_EQ(::write(fd, "go\n", 3), 3);
        ::close(fd);
    }
    test_support::expectChildPassed(first, "SharedFixtureChild.DISABLED_AsksForTheFixture");
    test_support::expectChildPassed(second, "SharedFixtureChild.DISABLED_AsksForTheFixture");
    EXPECT_TRUE(secondWaits);
    EXPECT_EQ(lineCount(count), 1);
    auto const made = madeFolders(cache.path());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(fileBytes(cache.path() / made[0] / "made.txt"), "made\n");
}

TEST(SharedFixture, AFailedOrDeadMakerLeavesNothingThatCounts)
{
    CacheFolder const cache;
    test_support::TempFolder work;
    fs::path const script = work.path() / "make.sh";

    // A command that fails after writing part of its files.
    writeFile(script, "echo half > \"$1/made.txt\"\nexit 1\n");
    EXPECT_THROW(runScript(script), std::runtime_error);
    EXPECT_TRUE(madeFolders(cache.path()).empty());

    // A maker process that dies half way leaves only its temporary folder, which the next maker clears away.
    writeFile(script, "echo made > \"$1/made.txt\"\n");
    QProcess dying;
    test_support::startChild(
        dying, "SharedFixtureChild.DISABLED_DiesWhileMaking",
        {{"VZ_TEST_FIXTURE_CACHE", cache.qpath()}, {"FIXTURE_SCRIPT", QString::fromStdString(script.string())}});
    ASSERT_TRUE(dying.waitForFinished(20000));
    EXPECT_EQ(dying.exitCode(), 3);
    auto const left = madeFolders(cache.path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left[0].find(".making-"), std::string::npos) << left[0];

    fs::path const folder = runScript(script);
    EXPECT_EQ(fileBytes(folder / "made.txt"), "made\n");
    EXPECT_EQ(madeFolders(cache.path()), std::vector<std::string>{folder.filename().string()});
}

TEST(SharedFixture, AChangedScriptGivesAnotherFolder)
{
    CacheFolder const cache;
    test_support::TempFolder work;
    fs::path const script = work.path() / "make.sh";
    fs::path const count = work.path() / "count";
    auto const writeScript = [&](std::string const& text) {
        writeFile(script, "echo run >> '" + count.string() + "'\necho " + text + " > \"$1/made.txt\"\n");
    };

    writeScript("one");
    fs::path const first = runScript(script);
    writeScript("two");
    fs::path const second = runScript(script);
    EXPECT_NE(first, second);
    EXPECT_EQ(fileBytes(first / "made.txt"), "one\n");
    EXPECT_EQ(fileBytes(second / "made.txt"), "two\n");

    // The first script again finds its folder: nothing is made a third time.
    writeScript("one");
    EXPECT_EQ(runScript(script), first);
    EXPECT_EQ(lineCount(count), 2);
}

// A command run on inputs in temporary folders is found again by their bytes, whatever folder they are in; its
// output reaches the path the command names, and only the output's path is moved into the shared folder.
TEST(SharedFixture, ACommandOnTheSameBytesElsewhereRunsOnce)
{
    CacheFolder const cache;
    test_support::TempFolder work;
    fs::path const count = work.path() / "count";
    auto const run = [&](std::string const& folder, std::string const& bytes) {
        fs::create_directories(work.path() / folder);
        // The output's path starts the input's, as an archive's does its staged members.
        fs::path const output = work.path() / folder / "out.txt";
        fs::path const input = work.path() / folder / "out.txt.in";
        writeFile(input, bytes);
        test_support::runSharedCommand({"copy",
                                        {"sh", "-c", "echo run >> \"$0\"; cat \"${1#in=}\" \"${1#in=}\" > \"$2\"",
                                         count.string(), "in=" + input.string(), output.string()},
                                        {input},
                                        {output}});
        return fileBytes(output);
    };
    EXPECT_EQ(run("a", "x"), "xx");
    EXPECT_EQ(run("b", "x"), "xx");
    // Paths of another length make the same command.
    EXPECT_EQ(run("a-longer-folder", "x"), "xx");
    EXPECT_EQ(run("c", "y"), "yy");
    EXPECT_EQ(lineCount(count), 2);
    EXPECT_THROW(test_support::runSharedCommand({"failing", {"sh", "-c", "exit 2"}, {}, {}}), std::runtime_error);
}

// A folder output (its path ends in a separator) is made empty for the command, and what the command put there is
// copied into the folder it names, beside what that holds already, also where the command did not run again. The
// folder's name takes no part in the key, dots and all.
TEST(SharedFixture, AFolderOutputIsCopiedIntoTheFolderItNames)
{
    CacheFolder const cache;
    test_support::TempFolder work;
    fs::path const count = work.path() / "count";
    for (std::string const folder : {"a.x1", "b.y2"}) {
        fs::path const output = work.path() / folder / "archives.d" / "";
        fs::create_directories(output);
        writeFile(output / "kept.txt", folder);
        test_support::runSharedCommand(
            {"folder",
             {"sh", "-c",
              "echo run >> \"$0\"; mkdir \"$1/deep\"; echo one > \"$1/one.txt\"; echo two > \"$1/deep/two.txt\"",
              count.string(), output.string()},
             {},
             {output}});
        EXPECT_EQ(fileBytes(output / "one.txt"), "one\n") << folder;
        EXPECT_EQ(fileBytes(output / "deep" / "two.txt"), "two\n") << folder;
        EXPECT_EQ(fileBytes(output / "kept.txt"), folder) << "what was there stays";
    }
    EXPECT_EQ(lineCount(count), 1);
}

} // namespace
