#include "libcore/misc/machine_info.h"

#include "libcore/log/logger.h"
#include "tests/support/log_capture.h"
#include "tests/support/log_reader.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace core::misc;
using test_support::writeFileMakingFolders;

TEST(DarwinReleaseNameTest, MajorNumbersOfTheTableAreNamed)
{
    struct Case
    {
        char const* release;
        char const* name;
    } const cases[] = {
        {"23.1.0", "macOS 14 Sonoma"},
        {"22.0", "macOS 13 Ventura"},
        {"20.6.0", "macOS 11 Big Sur"},
        {"19.0.0", "macOS 10.15 Catalina"},
        {"16.7.0", "macOS 10.12 Sierra"},
        {"15.6.0", "OS X 10.11 El Capitan"},
        {"5.5", "OS X 10.1 Puma"},
        {"24.0.0", "Darwin 24.0.0"},
        {"4.2", "Darwin 4.2"},
        {"23", "macOS 14 Sonoma"},
        {"023.1", "Darwin 023.1"},
        {"23a.1", "Darwin 23a.1"},
        {"", "Darwin "},
    };
    for (Case const& c : cases)
        EXPECT_EQ(machine_info::darwinReleaseName(c.release), c.name) << c.release;
}

TEST(OsVersionTest, ReleaseComparisons)
{
    struct Case
    {
        char const* release;
        int major, minor, patch;
        bool atLeast;
    } const cases[] = {
        {"6.1.0-13-amd64", 6, 1, 0, true},
        {"6.1.0-13-amd64", 6, 1, 1, false},
        {"6.1.0", 5, 99, 99, true},
        {"6.10.2", 6, 9, 0, true},
        {"6.2", 6, 2, 0, true},
        {"6.2", 6, 2, 1, false},
        {"", 0, 0, 0, false},
        {"abc", 0, 0, 0, false},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(machine_info::isReleaseAtLeast(c.release, c.major, c.minor, c.patch), c.atLeast)
            << c.release << " >= " << c.major << "." << c.minor << "." << c.patch;
    }
    EXPECT_TRUE(isOperatingSystemAtLeastVersion(0, 0, 0));
    EXPECT_TRUE(isOperatingSystemAtLeastVersion(2, 6, 0));
    EXPECT_FALSE(isOperatingSystemAtLeastVersion(100000, 0, 0));
}

TEST(OsVersionTest, TheDistributionsNameElseTheKernelElseUnknown)
{
    test_support::TempFolder root;
    EXPECT_EQ(machine_info::osVersionName(root.str(), "6.1.0-13-amd64"), "Linux 6.1.0-13-amd64");
    EXPECT_EQ(machine_info::osVersionName(root.str(), ""), "unknown");
    writeFileMakingFolders(root.path() / "etc/os-release", "NAME=x\nPRETTY_NAME=\"  \"\n");
    EXPECT_EQ(machine_info::osVersionName(root.str(), "6.1"), "Linux 6.1");
    writeFileMakingFolders(root.path() / "etc/os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    EXPECT_EQ(machine_info::osVersionName(root.str(), ""), "Debian GNU/Linux 12 (bookworm)");

    // The running system.
    QString const running = osVersion();
    EXPECT_FALSE(running.isEmpty());
    EXPECT_NE(running, "unknown");
    std::ifstream osRelease("/etc/os-release");
    std::string line;
    while (std::getline(osRelease, line)) {
        if (line == "ID=debian") {
            EXPECT_TRUE(running.startsWith("Debian GNU/Linux")) << running.toStdString();
        }
    }
}

TEST(MachineInfoTest, TheHardwareRecordIsParsedLikeTheProfilersOutput)
{
    struct Case
    {
        char const* json;
        char const* model;
        char const* processor;
    } const cases[] = {
        {R"({"SPHardwareDataType":[{"machine_model":"Mac14,2","cpu_type":"Apple M2"},{"machine_model":"2"}]})",
         "Mac14,2", "Apple M2"},
        {R"({"SPHardwareDataType":[{"cpu_type":"Only"}]})", "", "Only"},
        {R"({"SPHardwareDataType":[{"machine_model":7}]})", "", ""},
        {R"({"SPHardwareDataType":[]})", "", ""},
        {R"({"SPHardwareDataType":{"machine_model":"not an array"}})", "", ""},
        {R"({"other":1})", "", ""},
        {R"([{"machine_model":"array document"}])", "", ""},
        {R"({"SPHardwareDataType":[{"machine_model":"trunc)", "", ""},
        {"", "", ""},
    };
    for (Case const& c : cases) {
        QString model = "x";
        QString processor = "x";
        machine_info::parseHardwareJson(QByteArray(c.json), &model, &processor);
        EXPECT_EQ(model, c.model) << c.json;
        EXPECT_EQ(processor, c.processor) << c.json;
    }
}

TEST(MachineInfoTest, ModelAndProcessorOfASystemTree)
{
    test_support::TempFolder root;
    writeFileMakingFolders(root.path() / "sys/class/dmi/id/sys_vendor", "QEMU\n");
    writeFileMakingFolders(root.path() / "sys/class/dmi/id/product_name", "Standard PC (Q35 + ICH9, 2009)\n");
    writeFileMakingFolders(root.path() / "proc/cpuinfo",
                           "processor\t: 0\nmodel name\t: Intel(R) Xeon(R) Processor @ 2.00GHz\n");
    MachineInfo const info(root.str());
    EXPECT_EQ(info.model(), "QEMU Standard PC (Q35 + ICH9, 2009)");
    EXPECT_EQ(info.cpuBrand(), "Intel(R) Xeon(R) Processor @ 2.00GHz");
}

TEST(MachineInfoTest, TheRunningMachinesProcessorIsKnown)
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    std::string expected;
    while (expected.empty() && std::getline(cpuinfo, line)) {
        if (line.rfind("model name", 0) == 0)
            expected = line.substr(line.find(':') + 2);
    }
    if (expected.empty())
        GTEST_SKIP() << "this kernel names no processor model";
    EXPECT_EQ(MachineInfo().cpuBrand().toStdString(), expected);
}

TEST(MachineInfoTest, ASystemWithoutHardwareRecordsIsLoggedOnce)
{
    test_support::TempFolder root;
    std::vector<test_support::LogRecord> const records = test_support::recordsLoggedBy([&] {
        MachineInfo const info(root.str());
        EXPECT_TRUE(info.model().isEmpty());
        EXPECT_TRUE(info.cpuBrand().isEmpty());
        // Output that reads but holds nothing useful is no failure to report.
        writeFileMakingFolders(root.path() / "proc/cpuinfo", "processor\t: 0\n");
        MachineInfo const empty(root.str());
        EXPECT_TRUE(empty.cpuBrand().isEmpty());
    });
    ASSERT_EQ(test_support::countText(records, "Failure to get system profiler result"), 1u);
    for (test_support::LogRecord const& record : records) {
        if (record.text == "Failure to get system profiler result") {
            EXPECT_EQ(record.module, "app");
            EXPECT_NE(record.level.find("ERROR"), std::string::npos) << record.level;
        }
    }
}

} // namespace
