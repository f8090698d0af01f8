// The program at rest: started on a PipeWire session of the test's own, with its camera extension published and
// nobody reading the camera or recording, it must cost next to nothing. Its CPU time and the extension's are read
// from /proc over ten seconds once both have settled.

#include "core/video/driver/system_extension_installer.h"
#include "platform/sysext/extension_manager.h"
#include "tests/support/pipewire_stack.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <unistd.h>

#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

VZ_USE_TEST_MAIN(core_application);

namespace {

constexpr int kSettleMs = 3000;
constexpr int kMeasureMs = 10000;
// Percent of one core.
constexpr double kAtRestLimit = 0.5;

bool waitFor(std::function<bool()> const& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// utime + stime of a /proc stat line, in clock ticks, and the name in it; -1 when it cannot be read. The name may
// hold spaces and parentheses, so the fields are counted from the last ')'.
long long cpuTicks(QString const& statPath, std::string* name = nullptr)
{
    QFile file(statPath);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QByteArray const line = file.readAll();
    int const open = line.indexOf('(');
    int const close = line.lastIndexOf(')');
    if (open < 0 || close < open)
        return -1;
    if (name)
        *name = line.mid(open + 1, close - open - 1).toStdString();
    QList<QByteArray> const fields = line.mid(close + 2).split(' ');
    // After the name: state is field 3 of the line, utime 14 and stime 15.
    if (fields.size() < 13)
        return -1;
    return fields[11].toLongLong() + fields[12].toLongLong();
}

// The CPU time of each thread of a process, by thread id, with its name.
std::map<int, std::pair<std::string, long long>> threadTicks(int pid)
{
    std::map<int, std::pair<std::string, long long>> threads;
    QDir const tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (QString const& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::string name;
        long long const ticks = cpuTicks(tasks.filePath(task + "/stat"), &name);
        if (ticks >= 0)
            threads[task.toInt()] = {name, ticks};
    }
    return threads;
}

double percentOfACore(long long ticks, int milliseconds)
{
    return 100.0 * double(ticks) / double(::sysconf(_SC_CLK_TCK)) / (milliseconds / 1000.0);
}

class VezmoraAtRest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string const tag = std::to_string(::getpid());
        bundleId = "test.vezmora.at-rest-" + tag;
        nodeName = "vezmora-at-rest-camera-" + tag;
        stack = std::make_unique<test_support::PipeWireStack>();
        // The installer of TearDown finds the extension through the same variables as the program.
        qputenv("VZ_CAMERA_EXTENSION_ID", QByteArray::fromStdString(bundleId));
        qputenv("VZ_CAMERA_NODE_NAME", QByteArray::fromStdString(nodeName));
        qputenv("VZ_CAMERA_EXTENSION_PROGRAM", qgetenv("VZ_CAMERA_EXTENSION_BINARY"));
    }

    void TearDown() override
    {
        if (vezmora && vezmora->state() != QProcess::NotRunning) {
            vezmora->terminate();
            EXPECT_TRUE(vezmora->waitForFinished(20000)) << "vezmora did not end on SIGTERM";
            if (vezmora->state() != QProcess::NotRunning) {
                vezmora->kill();
                vezmora->waitForFinished(5000);
            }
            EXPECT_EQ(vezmora->exitCode(), 0);
        }
        core::video::driver::SystemExtensionInstaller installer(QString::fromStdString(bundleId), nullptr);
        installer.uninstallWaitComplete();
        stack.reset();
    }

    bool nodePublished()
    {
        QProcess list;
        list.start(QStringLiteral("pw-cli"), {QStringLiteral("ls"), QStringLiteral("Node")});
        if (!list.waitForFinished(10000))
            return false;
        return list.readAllStandardOutput().contains(QByteArray::fromStdString("\"" + nodeName + "\""));
    }

    std::string bundleId;
    std::string nodeName;
    std::unique_ptr<test_support::PipeWireStack> stack;
    std::unique_ptr<QProcess> vezmora;
};

TEST_F(VezmoraAtRest, WithoutAReaderTheProgramUsesUnderHalfAPercentOfACore)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VEZMORA_DATA_HOME", QDir::homePath() + "/vezmora-data");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VZ_CAMERA_EXTENSION_ID", QString::fromStdString(bundleId));
    env.insert("VZ_CAMERA_NODE_NAME", QString::fromStdString(nodeName));
    env.insert("VZ_CAMERA_EXTENSION_PROGRAM", qEnvironmentVariable("VZ_CAMERA_EXTENSION_BINARY"));
    vezmora = std::make_unique<QProcess>();
    vezmora->setProcessEnvironment(env);
    vezmora->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    vezmora->start(qEnvironmentVariable("VZ_VEZMORA_BINARY"), QStringList());
    ASSERT_TRUE(vezmora->waitForStarted(10000));
    int const pid = int(vezmora->processId());

    ASSERT_TRUE(waitFor([&] { return nodePublished(); }, 30000)) << "the camera node did not appear";
    int extension = 0;
    ASSERT_TRUE(waitFor([&] { return (extension = platform::sysext::runningExtensionProcess(bundleId)) > 0; }, 10000))
        << "no extension process serves the camera";
    // The start's own work (scenes loaded, the link to the extension made, rendering switched off) is over.
    QThread::msleep(kSettleMs);
    ASSERT_EQ(vezmora->state(), QProcess::Running);

    QString const programStat = QStringLiteral("/proc/%1/stat").arg(pid);
    QString const extensionStat = QStringLiteral("/proc/%1/stat").arg(extension);
    auto const threadsBefore = threadTicks(pid);
    long long const programBefore = cpuTicks(programStat);
    long long const extensionBefore = cpuTicks(extensionStat);
    ASSERT_GE(programBefore, 0);
    ASSERT_GE(extensionBefore, 0);
    QThread::msleep(kMeasureMs);
    long long const programAfter = cpuTicks(programStat);
    long long const extensionAfter = cpuTicks(extensionStat);
    auto const threadsAfter = threadTicks(pid);
    ASSERT_GE(programAfter, 0) << "vezmora ended while it was measured";
    ASSERT_GE(extensionAfter, 0) << "the extension ended while it was measured";

    double const program = percentOfACore(programAfter - programBefore, kMeasureMs);
    double const extensionCpu = percentOfACore(extensionAfter - extensionBefore, kMeasureMs);
    // Which thread spent it, should the limit be broken.
    std::ostringstream busiest;
    for (auto const& [tid, thread] : threadsAfter) {
        auto const before = threadsBefore.find(tid);
        long long const spent = thread.second - (before == threadsBefore.end() ? 0 : before->second.second);
        if (spent > 0)
            busiest << "\n  thread " << tid << " \"" << thread.first << "\": " << percentOfACore(spent, kMeasureMs)
                    << " %";
    }
    std::cout << "at rest over " << kMeasureMs / 1000 << " s: vezmora " << program << " % of a core, extension "
              << extensionCpu << " %" << busiest.str() << std::endl;
    EXPECT_LT(program, kAtRestLimit) << busiest.str();
}

} // namespace
