#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <filesystem>

namespace {

QString sourceDir()
{
    return qEnvironmentVariable("VZ_SOURCE_DIR");
}

// Debian's interpreter: the generators read the font with Debian's python3-fonttools, which another python3 found
// first on the path would not see.
QString python()
{
    return qEnvironmentVariable("VZ_SYSTEM_PYTHON3");
}

// The generators draw from the installed icon font; without it there is nothing to compare with.
bool fontInstalled()
{
    QProcess dpkg;
    dpkg.start(QStringLiteral("dpkg-query"),
               {QStringLiteral("-L"), QStringLiteral("fonts-material-design-icons-iconfont")});
    if (!dpkg.waitForFinished(20000) || dpkg.exitCode() != 0)
        return false;
    for (QString const& line : QString::fromUtf8(dpkg.readAllStandardOutput()).split('\n'))
        if ((line.endsWith(".ttf") || line.endsWith(".otf")) && QFileInfo::exists(line))
            return true;
    return false;
}

struct ScriptRun
{
    bool finished = false;
    int exitCode = -1;
    QString output;
};

ScriptRun runScript(QString const& script, QStringList const& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(python(), QStringList{script} + arguments);
    ScriptRun run;
    run.finished = process.waitForFinished(40000);
    if (!run.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    run.exitCode = process.exitCode();
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

void copyFolder(QString const& from, QString const& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString const path = it.next();
        QString const target = to + '/' + QDir(from).relativeFilePath(path);
        QDir().mkpath(QFileInfo(target).path());
        ASSERT_TRUE(QFile::copy(path, target)) << target.toStdString();
    }
}

} // namespace

TEST(IconGenerators, CommittedFilesAreWhatTheGeneratorsWriteFromTheInstalledFont)
{
    if (!fontInstalled())
        GTEST_SKIP() << "fonts-material-design-icons-iconfont is not installed";
    ASSERT_TRUE(QFileInfo(python()).isExecutable()) << "no Debian python3: " << python().toStdString();
    for (char const* script :
         {"resources/themes/make_icons.py", "resources/legacy_icons/make_icons.py",
          "ui/controls/slider_icons/make_icons.py", "resources/images/make_app_icon.py",
          "resources/images/make_dialog_icons.py", "ui/dialogs/about/after_update_icons/make_icons.py",
          "ui/profile/images/make_profile_icons.py", "resources/images/make_window_icons.py"}) {
        SCOPED_TRACE(script);
        ScriptRun const run = runScript(sourceDir() + '/' + script, {QStringLiteral("--check")});
        ASSERT_TRUE(run.finished);
        // The output names each file that differs; run the script without --check to write them again.
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_TRUE(run.output.isEmpty()) << run.output.toStdString();
    }
}

// A check that passed whatever the files held would keep nothing: a changed drawing and a file that the table no
// longer names both fail it, by name, and neither is touched.
TEST(IconGenerators, CheckNamesChangedAndStaleFilesWithoutWritingThem)
{
    if (!fontInstalled())
        GTEST_SKIP() << "fonts-material-design-icons-iconfont is not installed";
    test_support::TempFolder folder;
    QString const copy = QString::fromStdString(folder.str()) + "/themes";
    copyFolder(sourceDir() + "/resources/themes", copy);

    QFile changed(copy + "/icons/common_search.svg");
    ASSERT_TRUE(changed.open(QIODevice::Append));
    changed.write("<!-- edited by hand -->\n");
    changed.close();
    QFile stale(copy + "/icons/source_menu/old_source.svg");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    ScriptRun const run = runScript(copy + "/make_icons.py", {QStringLiteral("--check")});
    ASSERT_TRUE(run.finished);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.output.contains("icons/common_search.svg")) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("icons/source_menu/old_source.svg")) << run.output.toStdString();
    // Only those two.
    EXPECT_EQ(run.output.count('\n'), 2) << run.output.toStdString();
    EXPECT_TRUE(QFile::exists(stale.fileName()));

    // Written for real, the folder is the committed one again.
    ScriptRun const written = runScript(copy + "/make_icons.py", {});
    ASSERT_TRUE(written.finished);
    EXPECT_EQ(written.exitCode, 0) << written.output.toStdString();
    EXPECT_FALSE(QFile::exists(stale.fileName()));
    EXPECT_EQ(runScript(copy + "/make_icons.py", {QStringLiteral("--check")}).exitCode, 0);
}
