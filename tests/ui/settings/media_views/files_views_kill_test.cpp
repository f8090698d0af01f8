// The Snapshots and Recordings tabs store every keystroke of the file name field: a child process types into both
// until it is killed with SIGKILL. The engine started again on the same data folder finds, for each tab, the last text
// the child saw stored or the one it was typing then, and sound SQLite files.

#include "libcore/misc/storage_location.h"
#include "tests/support/child_process.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"
#include "tests/ui/settings/media_views/files_views_fixture.h"

#include <QElapsedTimer>
#include <QProcess>

#include <signal.h>

#include <cstdio>

VZ_USE_TEST_MAIN(interface_application);

namespace files_views_test {

namespace {

// The text after `step` keystrokes: "Take" and its number, so that each keystroke gives a new pattern.
QString typedAfter(int step)
{
    return QStringLiteral("Take %1").arg(step);
}

} // namespace

class ChildFiles : public FilesViews
{
};

class FilesViewsKill : public FilesViews
{
};

TEST_F(ChildFiles, DISABLED_TypesPatternsUntilKilled)
{
    OutputFilesSection* const snapshotsField = openFiles(Files::Snapshots);
    auto snapshotsFrame = std::move(frame);
    OutputFilesSection* const recordingsField = openFiles(Files::Recordings);
    std::printf("ready\n");
    std::fflush(stdout);
    for (int step = 1;; ++step) {
        // The keystroke that ends a number: the field then holds the whole new text, which it stores at once.
        for (OutputFilesSection* const section : {snapshotsField, recordingsField}) {
            ui::controls::LineEdit* const field = section->naming();
            field->setFocus(Qt::MouseFocusReason);
            field->selectAll();
            QTest::keyClicks(field, typedAfter(step));
        }
        std::printf("stored %d\n", step);
        std::fflush(stdout);
        QTest::qWait(2);
    }
}

TEST_F(FilesViewsKill, EveryKeystrokeOfTheNamingFieldSurvivesAKill)
{
    // The child starts its own engine on the data folder: this one must let go of it first.
    stopInterface();
    QProcess child;
    test_support::startChild(child, "ChildFiles.DISABLED_TypesPatternsUntilKilled");
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray pending;
    bool ready = false;
    int lastStored = 0;
    QElapsedTimer clock;
    clock.start();
    while (child.state() == QProcess::Running && lastStored < 40 && clock.elapsed() < 40000) {
        if (!child.waitForReadyRead(20000))
            break;
        pending += child.readAllStandardOutput();
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            QByteArray const line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (line == "ready")
                ready = true;
            else if (ready && line.startsWith("stored "))
                lastStored = line.mid(7).toInt();
        }
    }
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));
    ASSERT_TRUE(ready) << child.readAllStandardError().toStdString();
    ASSERT_GE(lastStored, 40);
    // What the child printed after the kill was decided: the reads above may lag behind it.
    pending += child.readAllStandardOutput();
    for (QByteArray const& line : pending.split('\n'))
        if (line.trimmed().startsWith("stored "))
            lastStored = line.trimmed().mid(7).toInt();

    auto const integrity =
        test_support::sqlite3CliResult(core::misc::settingsPath().toStdString(), "PRAGMA integrity_check;");
    EXPECT_EQ(QString::fromStdString(integrity.output).trimmed(), QStringLiteral("ok"));

    startInterface();
    for (Files files : {Files::Snapshots, Files::Recordings}) {
        QString const stored = settings().fileNamePattern(files);
        // The last text the child saw stored, or a keystroke of the next one (its "Take 4" on the way to "Take 41").
        QString const last = typedAfter(lastStored);
        QString const next = typedAfter(lastStored + 1);
        bool const expected = stored == last || (next.startsWith(stored) && stored.size() >= 1);
        EXPECT_TRUE(expected) << stored.toStdString() << " after " << last.toStdString();
    }
}

} // namespace files_views_test
