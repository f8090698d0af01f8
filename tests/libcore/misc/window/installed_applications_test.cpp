#include "libcore/misc/window/window_info.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

#include <unistd.h>

namespace {

using core::misc::window::enumerateInstalledApplications;

class InstalledApplicationsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(system.isValid());
        ASSERT_TRUE(second.isValid());
        char const* home = std::getenv("XDG_DATA_HOME");
        ASSERT_NE(home, nullptr);
        user = QString::fromLocal8Bit(home);
        setenv("XDG_DATA_DIRS", (system.path() + ":relative/share:" + second.path()).toLocal8Bit().constData(), 1);
    }

    void TearDown() override { QDir(user + "/applications").removeRecursively(); }

    static QString write(QString const& dataFolder, QString const& name, QByteArray const& text)
    {
        QString const path = dataFolder + "/applications/" + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    static QByteArray entry(QByteArray const& extra, QByteArray const& type = "Application")
    {
        return "[Desktop Entry]\nName=Some app\nExec=true\nType=" + type + "\n" + extra;
    }

    QTemporaryDir system;
    QTemporaryDir second;
    QString user;
};

// What is listed and what is not, across the user's folder and two system folders.
TEST_F(InstalledApplicationsTest, ListsApplicationEntriesThatBelongInMenus)
{
    QStringList expected;
    expected << write(system.path(), "editor.desktop", entry(""));
    expected << write(system.path(), "vendor/player.desktop", entry(""));
    expected << write(second.path(), "viewer.desktop", entry("NoDisplay=false\nHidden=false\n"));
    expected << write(user, "mine.desktop", entry("# comment\n  Keywords = a;b;\n"));
    // Spaces round "=" are allowed.
    expected << write(system.path(), "spaced.desktop", "[Desktop Entry]\nType = Application\n");

    write(system.path(), "helper.desktop", entry("NoDisplay=true\n"));
    write(system.path(), "removed.desktop", entry("Hidden=true\n"));
    write(system.path(), "link.desktop", entry("", "Link"));
    write(system.path(), "folder.desktop", entry("", "Directory"));
    write(system.path(), "notype.desktop", "[Desktop Entry]\nName=x\n");
    write(system.path(), "readme.txt", entry(""));
    // Keys of another group do not speak for the entry.
    write(system.path(), "action.desktop", "[Desktop Action new]\nType=Application\n");
    expected << write(system.path(), "withaction.desktop", entry("[Desktop Action hide]\nNoDisplay=true\nType=Link\n"));

    // A relative folder in XDG_DATA_DIRS is not one: it would depend on the working folder.
    ASSERT_TRUE(QDir::setCurrent(system.path()));
    write(system.path() + "/relative/share", "relative.desktop", entry(""));

    expected.sort();
    EXPECT_EQ(enumerateInstalledApplications(), expected);
}

// An entry of one name decides in the first folder that has it: users hide or replace what the system installed.
TEST_F(InstalledApplicationsTest, EarlierFolderDecidesAboutAnEntryOfTheSameName)
{
    write(system.path(), "hidden-by-user.desktop", entry(""));
    write(user, "hidden-by-user.desktop", entry("Hidden=true\n"));
    write(system.path(), "replaced.desktop", entry(""));
    QString const replacement = write(user, "replaced.desktop", entry(""));
    QString const kept = write(system.path(), "kept.desktop", entry(""));
    write(second.path(), "kept.desktop", entry(""));
    // "vendor/tool.desktop" and "vendor-tool.desktop" are the same entry.
    QString const nested = write(system.path(), "vendor/tool.desktop", entry(""));
    write(second.path(), "vendor-tool.desktop", entry(""));

    QStringList expected{replacement, kept, nested};
    expected.sort();
    EXPECT_EQ(enumerateInstalledApplications(), expected);
}

TEST_F(InstalledApplicationsTest, MissingFoldersAndUnreadableEntriesGiveNothing)
{
    setenv("XDG_DATA_DIRS", (system.path() + "/absent").toLocal8Bit().constData(), 1);
    EXPECT_TRUE(enumerateInstalledApplications().isEmpty());

    setenv("XDG_DATA_DIRS", system.path().toLocal8Bit().constData(), 1);
    QString const locked = write(system.path(), "locked.desktop", entry(""));
    QFile::setPermissions(locked, QFileDevice::Permissions());
    QString const binary = write(system.path(), "binary.desktop", QByteArray("\0\xff\xfe[Desktop", 11));
    // Root reads whatever the permissions say; the entry is then simply listed.
    QStringList const found = enumerateInstalledApplications();
    EXPECT_FALSE(found.contains(binary));
    if (geteuid() != 0) {
        EXPECT_TRUE(found.isEmpty());
    }
}

} // namespace
