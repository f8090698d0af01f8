/*
 * Checks the process figures first against real work, by burning processor time and touching
 * memory, and then against a made-up `statm` file under a temporary root. The real measurements
 * use wide bounds because the machine may be busy, while the made-up file allows exact values and
 * broken input.
 */
#include "platform/machine/process_usage.h"

#include "tests/libcore/telemetry/thread_cpu.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using platform::machine::ProcessorTimes;
using telemetry_test::burnCpu;

// Adds the four times as whole microseconds, so {1, 250000} counts as 1250000, and two readings
// can be subtracted without borrowing between fields.
std::int64_t totalMicroseconds(ProcessorTimes const& t)
{
    auto us = [](platform::machine::CpuTime const& c) { return c.seconds * 1000000 + c.microseconds; };
    return us(t.liveUser) + us(t.liveSystem) + us(t.endedUser) + us(t.endedSystem);
}

TEST(ProcessUsage, ProcessorTimesGrowWithTheWorkDone)
{
    ProcessorTimes before;
    ASSERT_TRUE(platform::machine::processorTimes(&before));
    burnCpu(0.2);
    ProcessorTimes after;
    ASSERT_TRUE(platform::machine::processorTimes(&after));

    // The microseconds are a remainder below one second; whole seconds belong in the other field.
    for (auto const* t : {&after.liveUser, &after.liveSystem}) {
        EXPECT_GE(t->microseconds, 0);
        EXPECT_LT(t->microseconds, 1000000);
    }
    // The process total already holds ended threads, so nothing is counted twice.
    EXPECT_EQ(after.endedUser.seconds, 0);
    EXPECT_EQ(after.endedUser.microseconds, 0);
    EXPECT_EQ(after.endedSystem.seconds, 0);
    EXPECT_EQ(after.endedSystem.microseconds, 0);

    std::int64_t const used = totalMicroseconds(after) - totalMicroseconds(before);
    // 0.2 s of work should add about 200000. The lower bound leaves room for clock granularity,
    // and the upper one catches a wrong unit or time counted twice.
    EXPECT_GE(used, 150000);
    EXPECT_LT(used, 1000000);
    EXPECT_FALSE(platform::machine::processorTimes(nullptr));
}

TEST(ProcessUsage, ResidentSizeFollowsTouchedMemory)
{
    std::uint64_t before = 0;
    ASSERT_TRUE(platform::machine::residentSize(&before));
    EXPECT_GT(before, 1024u * 1024u);

    std::size_t const size = 64u * 1024u * 1024u;
    std::unique_ptr<char[]> block(new char[size]);
    // Fresh memory is generally not resident until it is written, so every byte is touched before
    // the second reading.
    std::memset(block.get(), 1, size);
    std::uint64_t after = 0;
    ASSERT_TRUE(platform::machine::residentSize(&after));
    // Asks for 48 of the 64 MiB, since other pages of the process may be dropped between the
    // readings.
    EXPECT_GE(after, before + size * 3 / 4);
    EXPECT_EQ(block[size - 1], 1);
}

TEST(ProcessUsage, ResidentSizeReadsTheSecondFieldInPagesAndReportsFailure)
{
    test_support::TempFolder root;
    std::filesystem::create_directories(root.path() / "proc/self");
    std::filesystem::path const statm = root.path() / "proc/self/statm";
    long const page = sysconf(_SC_PAGESIZE);

    // The temporary stream closes at the end of the statement, so the text is in the file before
    // it is read. The second field, 250 pages, gives 1024000 bytes with pages of 4096.
    std::ofstream(statm) << "1000 250 30 5 0 200 0\n";
    std::uint64_t bytes = 0;
    ASSERT_TRUE(platform::machine::residentSize(&bytes, root.path().string()));
    EXPECT_EQ(bytes, 250u * std::uint64_t(page));

    struct Case
    {
        char const* content;
    } const broken[] = {{""}, {"1000\n"}, {"abc def\n"}, {"1000 -\n"}};
    // Whether the file is empty, lacks the second field or holds no number there, the call must
    // fail and leave the caller's value alone; 77 is a marker that would show a stray write.
    for (auto const& c : broken) {
        std::ofstream(statm, std::ios::trunc) << c.content;
        std::uint64_t untouched = 77;
        EXPECT_FALSE(platform::machine::residentSize(&untouched, root.path().string())) << c.content;
        EXPECT_EQ(untouched, 77u) << c.content;
    }

    std::uint64_t untouched = 77;
    EXPECT_FALSE(platform::machine::residentSize(&untouched, (root.path() / "missing").string()));
    EXPECT_EQ(untouched, 77u);
    EXPECT_FALSE(platform::machine::residentSize(nullptr));
}

} // namespace
