#include "platform/machine/system_info.h"

#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using platform::machine::hardwareReport;
using platform::machine::osReleaseValue;
using platform::machine::parseReleaseNumbers;
using test_support::writeFileMakingFolders;

TEST(OsReleaseTest, ValuesAreUnquotedAsTheShellWould)
{
    test_support::TempFolder root;
    writeFileMakingFolders(root.path() / "etc/os-release", "# comment\n"
                                                           "NAME=Plain\n"
                                                           "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                                                           "SINGLE='it''s \"x\"'\n"
                                                           "ESCAPED=\"a \\\"quoted\\\" \\\\ word\"\n"
                                                           "EMPTY=\n"
                                                           "  SPACED  =  \"v\"  \n");
    struct Case
    {
        char const* key;
        char const* value;
    } const cases[] = {
        {"NAME", "Plain"},       {"PRETTY_NAME", "Debian GNU/Linux 12 (bookworm)"},
        {"SINGLE", "its \"x\""}, {"ESCAPED", "a \"quoted\" \\ word"},
        {"EMPTY", ""},           {"SPACED", "v"},
        {"MISSING", ""},         {"NAM", ""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(osReleaseValue(c.key, root.str()), c.value) << c.key;
}

TEST(OsReleaseTest, TheLibraryCopyStandsInOnlyWhenEtcHasNone)
{
    test_support::TempFolder root;
    EXPECT_EQ(osReleaseValue("PRETTY_NAME", root.str()), "");
    writeFileMakingFolders(root.path() / "usr/lib/os-release", "PRETTY_NAME=\"From lib\"\n");
    EXPECT_EQ(osReleaseValue("PRETTY_NAME", root.str()), "From lib");
    writeFileMakingFolders(root.path() / "etc/os-release", "NAME=x\n");
    EXPECT_EQ(osReleaseValue("PRETTY_NAME", root.str()), "");
    // A folder where the file should be reads as nothing, not as an error.
    fs::remove(root.path() / "etc/os-release");
    fs::create_directories(root.path() / "etc/os-release");
    EXPECT_EQ(osReleaseValue("PRETTY_NAME", root.str()), "From lib");
}

TEST(ReleaseNumbersTest, LeadingNumbersAreRead)
{
    struct Case
    {
        char const* text;
        bool ok;
        int major, minor, patch;
    } const cases[] = {
        {"6.1.0-13-amd64", true, 6, 1, 0},
        {"5.15.133.1-microsoft", true, 5, 15, 133},
        {"6.1", true, 6, 1, 0},
        {"23", true, 23, 0, 0},
        {"4.2rc1", true, 4, 2, 0},
        {"6.", true, 6, 0, 0},
        {"", false, 0, 0, 0},
        {"v6.1", false, 0, 0, 0},
        {".1.2", false, 0, 0, 0},
    };
    for (Case const& c : cases) {
        int major = -1, minor = -1, patch = -1;
        EXPECT_EQ(parseReleaseNumbers(c.text, &major, &minor, &patch), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(major, c.major) << c.text;
            EXPECT_EQ(minor, c.minor) << c.text;
            EXPECT_EQ(patch, c.patch) << c.text;
        }
    }
}

TEST(KernelReleaseTest, TheRunningKernelHasANumberedRelease)
{
    int major = 0, minor = 0, patch = 0;
    EXPECT_TRUE(parseReleaseNumbers(platform::machine::kernelRelease(), &major, &minor, &patch));
    EXPECT_GE(major, 2);
}

TEST(HardwareReportTest, ModelAndProcessorComeFromTheFirmwareAndCpuinfo)
{
    test_support::TempFolder root;
    writeFileMakingFolders(root.path() / "sys/class/dmi/id/sys_vendor", "QEMU\n");
    writeFileMakingFolders(root.path() / "sys/class/dmi/id/product_name", "Standard \"PC\"\n");
    writeFileMakingFolders(root.path() / "proc/cpuinfo", "processor\t: 0\nvendor_id\t: GenuineIntel\n"
                                                         "model name\t: Intel(R) Xeon(R) \\ CPU\nflags\t\t: fpu\n\n"
                                                         "processor\t: 1\nmodel name\t: Second\n");
    std::string json;
    ASSERT_TRUE(hardwareReport(&json, root.str()));
    EXPECT_EQ(json, "{\"SPHardwareDataType\":[{\"machine_model\":\"QEMU Standard \\\"PC\\\"\","
                    "\"cpu_type\":\"Intel(R) Xeon(R) \\\\ CPU\"}]}");
}

TEST(HardwareReportTest, WhatCannotBeReadIsLeftOut)
{
    test_support::TempFolder root;
    std::string json = "untouched";
    EXPECT_FALSE(hardwareReport(&json, root.str()));
    EXPECT_EQ(json, "untouched");

    // No firmware table (a container or a virtual machine without DMI): only the processor.
    writeFileMakingFolders(root.path() / "proc/cpuinfo", "processor\t: 0\nmodel name\t: Only CPU\n");
    ASSERT_TRUE(hardwareReport(&json, root.str()));
    EXPECT_EQ(json, "{\"SPHardwareDataType\":[{\"cpu_type\":\"Only CPU\"}]}");

    // A cpuinfo without model names (some ARM kernels) and only a product name.
    writeFileMakingFolders(root.path() / "proc/cpuinfo", "processor\t: 0\nBogoMIPS\t: 50.00\n");
    writeFileMakingFolders(root.path() / "sys/class/dmi/id/product_name", "Board\n");
    ASSERT_TRUE(hardwareReport(&json, root.str()));
    EXPECT_EQ(json, "{\"SPHardwareDataType\":[{\"machine_model\":\"Board\"}]}");
}

} // namespace
