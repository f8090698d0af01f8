// The smaller minimum window size and the exit question's answer through a kill -9: a child process sets both on
// the interface's stored state root and is killed with SIGKILL before anything else saves the root. sqlite3 finds
// both stored, and the next root reads them.

#include "tests/support/child_process.h"
#include "tests/support/test_main.h"
#include "tests/ui/settings/ui_state/ui_state_fixture.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <signal.h>

#include <cstdio>

VZ_USE_TEST_MAIN(interface_application);

namespace ui_state_test {
namespace {

TEST(Child, DISABLED_SetsTheWindowChoicesAndWaitsToBeKilled)
{
    ui::settings::Settings* const root = ui::settings::uiSettings();
    root->setEnableSmallerMinimumWindowSize(true);
    root->setSkipExitDialog(true);
    std::printf("ready %d\n", root->ID());
    std::fflush(stdout);
    // Kept running, never ending in order, until the parent kills it (the test's time limit ends it otherwise).
    QEventLoop loop;
    QTimer::singleShot(50000, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(UiStateKill, TheWindowChoicesSurviveAKill)
{
    QProcess child;
    test_support::startChild(child, "SetsTheWindowChoicesAndWaitsToBeKilled");
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray output;
    int rootId = -1;
    while (child.state() == QProcess::Running && rootId < 0 && child.waitForReadyRead(20000)) {
        output += child.readAllStandardOutput();
        for (QByteArray const& line : output.split('\n'))
            if (line.startsWith("ready "))
                rootId = line.mid(6).trimmed().toInt();
    }
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));
    ASSERT_GT(rootId, 0) << output.toStdString() << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    EXPECT_EQ(query(QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
    EXPECT_EQ(storedHex(rootId, QStringLiteral("enable_smaller_minimum_window_size")), QStringLiteral("000000010001"));
    EXPECT_EQ(storedHex(rootId, QStringLiteral("skip_exit_dialog")), QStringLiteral("000000010001"));

    ui::settings::Settings next(nullptr);
    EXPECT_EQ(next.ID(), rootId);
    EXPECT_TRUE(next.enableSmallerMinimumWindowSize());
    EXPECT_TRUE(next.skipExitDialog());
}

} // namespace
} // namespace ui_state_test
