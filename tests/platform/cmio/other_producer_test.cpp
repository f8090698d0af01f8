// Who counts as the main program of the camera link, and the extension's word on the other programs.

#include "platform/cmio/other_producer.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace cmio = platform::cmio;

namespace {

// O_TRUNC makes a repeated call leave an empty file rather than fail. The assertion needs a void
// function, and when it fails it ends this helper but not the test that called it.
void makeFile(std::string const& path)
{
    int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0700);
    ASSERT_GE(fd, 0) << path;
    ::close(fd);
}

} // namespace

TEST(MainProgramRecognition, OnlyThePathOfTheRegisteredProgramCounts)
{
    test_support::TempFolder folder;
    std::string const installed = folder.str() + "/vezmora";
    std::string const other = folder.str() + "/vezmora-copy";
    std::string const launcher = folder.str() + "/launcher";
    std::string const named = folder.str() + "/vezmora (deleted)";
    makeFile(installed);
    makeFile(other);
    // The link's own path differs from the program's, so the row that registers it passes only if
    // the link is followed before the two paths are compared.
    ASSERT_EQ(::symlink(installed.c_str(), launcher.c_str()), 0);

    struct Row
    {
        char const* name;
        std::string executable;
        std::string registered;
        bool main;
    };
    Row const rows[] = {
        {"the registered file", installed, installed, true},
        {"registered through a link", installed, launcher, true},
        {"replaced under the running process", installed + " (deleted)", installed, true},
        {"another program", other, installed, false},
        {"unreadable executable", "", installed, false},
        {"nothing registered", installed, "", false},
        {"registered program missing", folder.str() + "/gone", folder.str() + "/gone", false},
        {"a relative name", "vezmora", installed, false},
        {"a prefix of the registered path", folder.str() + "/vez", installed, false},
    };
    // These rows must run before the file named "vezmora (deleted)" exists. The third row passes
    // exactly that path and expects true, because Linux adds " (deleted)" to the executable link
    // of a process whose file was removed or replaced.
    for (Row const& row : rows)
        EXPECT_EQ(cmio::isRegisteredProgram(row.executable, row.registered), row.main) << row.name;

    // A program may be called "vezmora (deleted)" where the user may write: then the name is its own.
    makeFile(named);
    // The same string that counted as the main program in the table is now refused, since a real
    // file bears that name.
    EXPECT_FALSE(cmio::isRegisteredProgram(named, installed));
}

TEST(MainProgramRecognition, TheRegistrationIsTheGivenPathElseTheProgramBesideTheExtension)
{
    char const* const saved = std::getenv("VZ_CAMERA_MAIN_PROGRAM");
    // Copied because setenv may invalidate the text getenv returned. From here on the old pointer
    // serves only to tell whether the variable was set.
    std::string const kept = saved ? saved : "";
    ::setenv("VZ_CAMERA_MAIN_PROGRAM", "/opt/somewhere/vezmora", 1);
    EXPECT_EQ(cmio::registeredMainProgram(), "/opt/somewhere/vezmora");
    ::unsetenv("VZ_CAMERA_MAIN_PROGRAM");
    char self[4096];
    ssize_t const length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    // readlink writes no terminating zero, so the string is built from the returned length.
    std::string const path(self, std::size_t(length));
    // The slash is kept and only the file name is exchanged: "/build/bin/some_test" gives
    // "/build/bin/vezmora".
    EXPECT_EQ(cmio::registeredMainProgram(), path.substr(0, path.rfind('/') + 1) + "vezmora");
    if (saved)
        ::setenv("VZ_CAMERA_MAIN_PROGRAM", kept.c_str(), 1);
}

TEST(MainProgramRecognition, TheWordOnAnotherProgramReadsBackAndBadValuesAreRefused)
{
    cmio::OtherProducer event;
    event.serial = 7;
    event.kind = cmio::OtherProducer::refused;
    event.pid = 4321;
    event.mainPid = 1234;
    event.executable = "/usr/bin/python3.11";
    std::vector<std::uint8_t> const bytes = event.encode();
    // The path follows the header with no terminator or padding, so its length comes from the size
    // of the whole value.
    ASSERT_EQ(bytes.size(), cmio::OtherProducer::headerSize + event.executable.size());
    cmio::OtherProducer read;
    ASSERT_TRUE(cmio::OtherProducer::decode(bytes, read));
    EXPECT_EQ(read.serial, 7u);
    EXPECT_EQ(read.kind, cmio::OtherProducer::refused);
    EXPECT_EQ(read.pid, 4321);
    EXPECT_EQ(read.mainPid, 1234);
    EXPECT_EQ(read.executable, event.executable);

    std::vector<std::uint8_t> unknownKind = bytes;
    // Overwrites one byte of an otherwise good value, so the refusal can only come from the kind.
    unknownKind[4] = 3;
    std::vector<std::uint8_t> tooLong(cmio::OtherProducer::headerSize + cmio::OtherProducer::maxExecutableSize + 1);
    for (auto const& bad : {std::vector<std::uint8_t>(15), unknownKind, tooLong})
        EXPECT_FALSE(cmio::OtherProducer::decode(bad, read)) << bad.size();
    // Encoding cuts the path where decoding refuses an overlong value, so what encode() makes
    // stays within the size decode() accepts.
    event.executable.assign(5000, 'x');
    EXPECT_EQ(event.encode().size(), cmio::OtherProducer::headerSize + cmio::OtherProducer::maxExecutableSize)
        << "a long path is cut to what the property carries";
}
