#include "libcore/misc/mac/process.h"
#include "libcore/misc/process.h"

#include "platform/machine/processes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
namespace mac_process = core::misc::process::mac;
using test_support::writeFileMakingFolders;

std::string selfPath()
{
    return fs::read_symlink("/proc/self/exe").string();
}

TEST(ProcessListTest, AFakeProcTree)
{
    test_support::TempFolder root;
    fs::path const proc = root.path() / "proc";
    fs::create_directories(proc / "0");
    fs::create_symlink("/nowhere/swapper", proc / "0/exe");
    fs::create_directories(proc / "7");
    fs::create_symlink("/usr/bin/seven", proc / "7/exe");
    // Another user's process: the link exists but cannot be read; as root, a missing link stands in for it.
    fs::create_directories(proc / "8");
    fs::create_directories(proc / "2147483647");
    fs::create_symlink("/opt/x/max", proc / "2147483647/exe");

    std::vector<mac_process::ProcessEntry> entries = mac_process::detail::enumerate(root.str());
    std::sort(entries.begin(), entries.end());
    std::vector<mac_process::ProcessEntry> const expected = {{7, "seven"}, {8, QString()}, {2147483647ull, "max"}};
    EXPECT_EQ(entries, expected);

    EXPECT_EQ(mac_process::detail::filePath(7, root.str()), "/usr/bin/seven");
    EXPECT_TRUE(mac_process::detail::filePath(8, root.str()).isNull());
    EXPECT_EQ(mac_process::detail::fileName(2147483647, root.str()), "max");
    EXPECT_TRUE(mac_process::detail::fileName(9, root.str()).isNull());
    // Only the low 32 bits name the process.
    EXPECT_EQ(mac_process::detail::filePath(0x500000007ull, root.str()), "/usr/bin/seven");

    EXPECT_TRUE(mac_process::detail::enumerate((root.path() / "missing").string()).empty());
}

TEST(ProcessListTest, IdentifiersKeepTheirLow32Bits)
{
    EXPECT_EQ(mac_process::detail::nativeId(5), 5);
    EXPECT_EQ(mac_process::detail::nativeId(0xffffffff00000005ull), 5);
    EXPECT_EQ(mac_process::detail::nativeId(0xffffffffffffffffull), -1);
    EXPECT_EQ(mac_process::detail::nativeId(0x7fffffffull), 2147483647);
}

TEST(ProcessListTest, TheRunningSystemListsThisProcessAndNeverZero)
{
    std::uint64_t const self = std::uint64_t(getpid());
    EXPECT_EQ(mac_process::vezmoraProcessId(), self);
    EXPECT_EQ(core::misc::process::vezmoraProcessId(), self);

    for (auto const& list : {mac_process::enumerate(), core::misc::process::enumerate()}) {
        auto const own = std::find_if(list.begin(), list.end(), [&](auto const& e) { return e.first == self; });
        ASSERT_NE(own, list.end());
        EXPECT_EQ(own->second.toStdString(), fs::path(selfPath()).filename().string());
        EXPECT_TRUE(std::none_of(list.begin(), list.end(), [](auto const& e) { return e.first == 0; }));
    }
    EXPECT_EQ(core::misc::process::filePath(self).toStdString(), selfPath());
    EXPECT_EQ(mac_process::filePath(self).toStdString(), selfPath());
    // Without a desktop entry, the executable's name.
    EXPECT_EQ(mac_process::fileName(self).toStdString(), fs::path(selfPath()).filename().string());
    EXPECT_TRUE(mac_process::filePath(0xffffffffull).isNull());
    EXPECT_TRUE(mac_process::fileName(0xffffffffull).isNull());
}

TEST(ProcessListTest, TheKernelTableHoldsThisProcess)
{
    kinfo_proc* records = nullptr;
    unsigned long count = 0;
    ASSERT_EQ(GetBSDProcessList(&records, &count), 0);
    ASSERT_NE(records, nullptr);
    auto const end = records + count;
    auto const own = std::find_if(records, end, [](kinfo_proc const& r) { return r.pid == getpid(); });
    ASSERT_NE(own, end);
    EXPECT_EQ(own->ppid, getppid());
    std::free(records);

    test_support::TempFolder empty;
    records = reinterpret_cast<kinfo_proc*>(1);
    count = 5;
    EXPECT_EQ(mac_process::detail::processList(&records, &count, empty.str()), ENOENT);
    EXPECT_EQ(records, nullptr);
    EXPECT_EQ(count, 0u);
}

// The desktop entry that starts this program gives its name and icon.
TEST(ProcessListTest, TheDesktopEntryNamesTheApplication)
{
    char const* dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(dataHome, nullptr);
    fs::path const apps = fs::path(dataHome) / "applications";
    fs::path const iconFile = fs::path(dataHome) / "icons/red.png";
    fs::create_directories(iconFile.parent_path());
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(iconFile.string())));
    writeFileMakingFolders(apps / "vezmora-test.desktop",
                           "[Desktop Entry]\nType=Application\nName=Process Test\nExec=" + selfPath() +
                               " --flag\nIcon=" + iconFile.string() + "\n");

    std::uint64_t const self = std::uint64_t(getpid());
    EXPECT_EQ(mac_process::fileName(self), "Process Test");
    for (QIcon const& icon : {mac_process::icon(self), core::misc::process::icon(self)}) {
        QImage const image = icon.pixmap(16, 16).toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.pixelColor(8, 8), QColor(Qt::red));
    }
    // A theme icon that does not exist, or no entry, gives the program's own fallback.
    writeFileMakingFolders(apps / "vezmora-test.desktop",
                           "[Desktop Entry]\nType=Application\nName=Process Test\nExec=" + selfPath() +
                               "\nIcon=no-such-theme-icon-vz\n");
    EXPECT_TRUE(mac_process::icon(self).pixmap(16, 16).toImage().pixelColor(8, 8) != QColor(Qt::red));
    fs::remove(apps / "vezmora-test.desktop");
    EXPECT_EQ(mac_process::fileName(self).toStdString(), fs::path(selfPath()).filename().string());
}

TEST(ProcessListTest, WithoutWindowsNothingIsActivated)
{
    // The test runs without a display, or on one where this process has no window.
    EXPECT_FALSE(core::misc::process::activateApp(std::uint64_t(getpid())));
    EXPECT_FALSE(mac_process::activateApp(0));
}

} // namespace

// Icons are pixmaps, which need a GUI application (offscreen here).
VZ_USE_TEST_MAIN(gui_application);
