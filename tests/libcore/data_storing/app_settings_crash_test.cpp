// A process that writes settings is killed with SIGKILL in the middle of a run of writes. Every write it had seen
// committed must be in the file afterwards, a transaction it had not finished must be wholly absent or wholly
// present, and the file must pass SQLite's integrity check and open as a store again.

#include "libcore/data_storing/app_settings.h"

#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"

#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>

using core::data_storing::AppSettings;

namespace {

constexpr int batchSize = 10;

QString singleName(int round, int step)
{
    return QStringLiteral("r%1_single_%2").arg(round).arg(step);
}

QString batchName(int round, int step, int k)
{
    return QStringLiteral("r%1_batch_%2_%3").arg(round).arg(step).arg(k);
}

// The child: even steps write one value on their own, odd steps a batch in one transaction. A step's number goes
// down the pipe only once the store has reported it committed.
[[noreturn]] void writeUntilKilled(QString const& path, int round, int reportFd)
{
    AppSettings store(path, vz::log::Channel::Settings);
    QVector<int> const objects = store.getObjectsID(0, QStringLiteral("crash"));
    int const object = objects.isEmpty() ? store.createAndAppendObject(0, QStringLiteral("crash")) : objects.front();
    if (object < 0)
        _exit(2);
    for (int step = 0; step < 1000000; ++step) {
        bool committed = false;
        if (step % 2 == 0) {
            committed = store.setValue(object, singleName(round, step), step);
        } else {
            committed = store.beginTransaction();
            for (int k = 0; committed && k < batchSize; ++k)
                committed = store.setValue(object, batchName(round, step, k), QByteArray(200, char('a' + k)));
            committed = committed && store.commitTransaction();
        }
        if (!committed)
            _exit(3);
        if (write(reportFd, &step, sizeof step) != sizeof step)
            _exit(4);
    }
    _exit(5);
}

// Reads the child's reports until it has reported at least `until` steps, kills it, and returns the last step
// reported, drained from the pipe after the kill.
int killAfter(pid_t child, int reportFd, int until)
{
    int last = -1;
    bool killed = false;
    for (;;) {
        pollfd waiting{reportFd, POLLIN, 0};
        if (poll(&waiting, 1, 10000) <= 0)
            break;
        int step = 0;
        ssize_t const n = read(reportFd, &step, sizeof step);
        if (n != sizeof step)
            break; // end of the pipe: the child is gone
        last = step;
        if (!killed && last >= until) {
            kill(child, SIGKILL);
            killed = true;
        }
    }
    if (!killed)
        kill(child, SIGKILL);
    return last;
}

} // namespace

TEST(StoreCrash, AKilledWriterLosesNothingItHadCommitted)
{
    test_support::TempFolder folder;
    std::string const file = (folder.path() / "settings").string();
    QString const path = QString::fromStdString(file);

    std::map<int, int> lastCommitted; // round -> last step reported
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        pid_t const child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ends[0]);
            writeUntilKilled(path, round, ends[1]);
        }
        close(ends[1]);
        // Later rounds run longer, so that the kill comes at another moment of a write.
        int const last = killAfter(child, ends[0], 150 + 101 * round);
        close(ends[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own, status " << status;
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
        ASSERT_GE(last, 150);
        lastCommitted[round] = last;

        EXPECT_EQ(test_support::sqlite3Cli(file, "PRAGMA integrity_check;"), "ok\n");
    }

    AppSettings store(path, vz::log::Channel::Settings);
    QVector<int> const objects = store.getObjectsID(0, QStringLiteral("crash"));
    ASSERT_EQ(objects.size(), 1);
    auto const values = store.getValues(objects.front());
    for (auto const& [round, last] : lastCommitted) {
        SCOPED_TRACE(round);
        for (int step = 0; step <= last; ++step) {
            if (step % 2 == 0) {
                auto const found = values.find(singleName(round, step));
                ASSERT_NE(found, values.end()) << "committed step " << step << " lost";
                EXPECT_EQ(found->second, QVariant(step));
            } else {
                for (int k = 0; k < batchSize; ++k)
                    ASSERT_EQ(values.count(batchName(round, step, k)), 1u) << "committed batch " << step << " lost";
            }
        }
        // The step under way at the kill: a batch is all there or not at all, and nothing comes after it.
        int const unfinished = last + 1;
        if (unfinished % 2 == 1) {
            int present = 0;
            for (int k = 0; k < batchSize; ++k)
                present += static_cast<int>(values.count(batchName(round, unfinished, k)));
            EXPECT_TRUE(present == 0 || present == batchSize) << present << " of a batch";
        }
        EXPECT_EQ(values.count(singleName(round, last + 2)) + values.count(singleName(round, last + 3)), 0u);
    }
}
