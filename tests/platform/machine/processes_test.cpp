#include "platform/machine/processes.h"

#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using platform::machine::currentProcessId;
using platform::machine::executablePath;
using platform::machine::processIds;
using platform::machine::processRecord;
using platform::machine::processTable;
using platform::machine::ProcRecord;
using test_support::writeFileMakingFolders;
using ::testing::UnorderedElementsAre;

// A tree that stands in for /proc: a few processes, folders that are not processes, and entries that break.
class FakeProcTest : public testing::Test
{
protected:
    void SetUp() override
    {
        fs::path const proc = root.path() / "proc";
        writeFileMakingFolders(proc / "1/stat", "1 (init) S 0 1 1 0 -1\n");
        fs::create_symlink("/usr/lib/systemd/systemd", proc / "1/exe");
        // A name with spaces and parentheses of its own.
        writeFileMakingFolders(proc / "42/stat", "42 (odd) name (x) R 7 42 42\n");
        fs::create_symlink("/opt/app/bin/odd app", proc / "42/exe");
        // A kernel thread: no executable.
        writeFileMakingFolders(proc / "2147483647/stat", "2147483647 (kworker/0:1-events_long) I 2 0 0\n");
        // An executable that cannot be read: not a link.
        writeFileMakingFolders(proc / "77/exe", "");
        writeFileMakingFolders(proc / "77/stat", "77 broken S 1\n");
        fs::create_directories(proc / "self");
        fs::create_directories(proc / "12a");
        fs::create_directories(proc / "99999999999");
        writeFileMakingFolders(proc / "5", "a file, not a process folder");
    }

    test_support::TempFolder root;
};

TEST_F(FakeProcTest, OnlyNumberedEntriesAreProcesses)
{
    // A plain file named by a number is listed too; the readers below find nothing in it.
    EXPECT_THAT(processIds(root.str()), UnorderedElementsAre(1, 5, 42, 77, 2147483647));
}

TEST_F(FakeProcTest, ExecutablePathsFollowTheLinks)
{
    EXPECT_EQ(executablePath(1, root.str()), "/usr/lib/systemd/systemd");
    EXPECT_EQ(executablePath(42, root.str()), "/opt/app/bin/odd app");
    EXPECT_EQ(executablePath(77, root.str()), "");
    EXPECT_EQ(executablePath(2147483647, root.str()), "");
    EXPECT_EQ(executablePath(3, root.str()), "");
}

TEST_F(FakeProcTest, StatLinesAreParsedUpToTheLastParenthesis)
{
    ProcRecord record;
    ASSERT_TRUE(processRecord(42, &record, root.str()));
    EXPECT_EQ(record.pid, 42);
    EXPECT_EQ(record.ppid, 7);
    EXPECT_STREQ(record.comm, "odd) name (x");

    ASSERT_TRUE(processRecord(2147483647, &record, root.str()));
    EXPECT_EQ(record.ppid, 2);
    // The kernel's name is at most 15 bytes; a longer one (a stand-in that breaks the rule) is cut.
    EXPECT_STREQ(record.comm, "kworker/0:1-eve");

    ProcRecord untouched;
    untouched.pid = -5;
    EXPECT_FALSE(processRecord(77, &untouched, root.str()));
    EXPECT_FALSE(processRecord(5, &untouched, root.str()));
    EXPECT_FALSE(processRecord(3, &untouched, root.str()));
    EXPECT_EQ(untouched.pid, -5);
}

TEST_F(FakeProcTest, MalformedStatLinesAreRefused)
{
    char const* const lines[] = {"", "9", "9 (x)", "9 (x) S", "9 (x) S -1", "x9 (x) S 1", "9 )x( S 1", "(x) S 1"};
    for (char const* line : lines) {
        writeFileMakingFolders(root.path() / "proc/9/stat", line);
        ProcRecord record;
        EXPECT_FALSE(processRecord(9, &record, root.str())) << line;
    }
}

TEST_F(FakeProcTest, TheTableHoldsEveryReadableProcess)
{
    ProcRecord* records = reinterpret_cast<ProcRecord*>(1);
    unsigned long count = 99;
    ASSERT_EQ(processTable(&records, &count, root.str()), 0);
    ASSERT_NE(records, nullptr);
    std::vector<std::int32_t> pids;
    for (unsigned long i = 0; i < count; ++i)
        pids.push_back(records[i].pid);
    std::free(records);
    EXPECT_THAT(pids, UnorderedElementsAre(1, 42, 2147483647));
}

TEST(ProcessTableTest, AMissingProcFolderIsAnError)
{
    test_support::TempFolder root;
    ProcRecord* records = reinterpret_cast<ProcRecord*>(1);
    unsigned long count = 99;
    EXPECT_EQ(processTable(&records, &count, root.str()), ENOENT);
    EXPECT_EQ(records, nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(processIds(root.str()).empty());
    EXPECT_EQ(processTable(nullptr, &count, root.str()), EINVAL);

    // An empty proc is no error: a table of nothing.
    fs::create_directories(root.path() / "proc");
    EXPECT_EQ(processTable(&records, &count, root.str()), 0);
    EXPECT_EQ(records, nullptr);
    EXPECT_EQ(count, 0u);
}

TEST(RealProcTest, ThisProcessIsListedWithItsExecutableAndParent)
{
    std::int32_t const self = currentProcessId();
    EXPECT_EQ(self, std::int32_t(getpid()));
    std::vector<std::int32_t> const ids = processIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), self), ids.end());
    EXPECT_EQ(std::find(ids.begin(), ids.end(), 0), ids.end());
    EXPECT_EQ(executablePath(self), fs::read_symlink("/proc/self/exe").string());

    ProcRecord* records = nullptr;
    unsigned long count = 0;
    ASSERT_EQ(processTable(&records, &count), 0);
    bool found = false;
    for (unsigned long i = 0; i < count; ++i) {
        if (records[i].pid == self) {
            found = true;
            EXPECT_EQ(records[i].ppid, std::int32_t(getppid()));
            EXPECT_EQ(std::string(records[i].comm),
                      fs::read_symlink("/proc/self/exe").filename().string().substr(0, 15));
        }
    }
    std::free(records);
    EXPECT_TRUE(found);
}

} // namespace
