// The harness every test runs in: a test program started by hand keeps out of the home of whoever started it, and
// nothing an entry starts outlives it, however it ends.

#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

VZ_USE_TEST_MAIN(core_application);

namespace {

std::string reaperPath()
{
    char const* path = std::getenv("VZ_TEST_REAPER");
    return path ? path : "";
}

// The environment of a reaper a test starts: the times of its made-up entries stay out of the run's own.
QProcessEnvironment reaperEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("VZ_TEST_TIMES"));
    return environment;
}

bool processRuns(pid_t pid)
{
    return ::kill(pid, 0) == 0;
}

pid_t readPid(std::string const& file)
{
    pid_t pid = 0;
    test_support::eventually([&] {
        std::ifstream in(file);
        return bool(in >> pid) && pid > 0;
    }, 10000);
    return pid;
}

// What a developer does by hand: the program started with the developer's own HOME and no sign of a harness. The
// child writes a settings file and a data file where a test would, and says where its home was.
TEST(TestHarness, AProgramRunByHandKeepsOutOfTheCallersHome)
{
    test_support::TempFolder callersHome;
    std::string const report = callersHome.str() + "-report";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (char const* name : {"VZ_TEST_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR", "VEZMORA_DATA_HOME", "VEZMORA_SHARED_HOME"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(callersHome.str()));
    environment.insert(QStringLiteral("VZ_HARNESS_REPORT"), QString::fromStdString(report));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(test_support::testProgramPath(), {QStringLiteral("--gtest_also_run_disabled_tests"),
                                                  QStringLiteral("--gtest_filter=Child.DISABLED_WritesIntoItsHome")});
    ASSERT_TRUE(child.waitForFinished(20000));
    std::string const output = child.readAll().toStdString();
    ASSERT_EQ(child.exitCode(), 0) << output;

    EXPECT_TRUE(std::filesystem::is_empty(callersHome.path())) << "the child wrote into the home it was started with";
    std::ifstream in(report);
    std::string childHome;
    std::getline(in, childHome);
    std::filesystem::remove(report);
    ASSERT_FALSE(childHome.empty()) << output;
    EXPECT_NE(childHome, callersHome.str());
    EXPECT_FALSE(std::filesystem::exists(childHome)) << "the program's own home outlived it: " << childHome;
}

TEST(Child, DISABLED_WritesIntoItsHome)
{
    char const* home = std::getenv("HOME");
    ASSERT_TRUE(home);
    for (char const* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "VEZMORA_DATA_HOME", "XDG_RUNTIME_DIR"}) {
        char const* folder = std::getenv(variable);
        ASSERT_TRUE(folder) << variable;
        EXPECT_EQ(std::string(folder).rfind(home, 0), 0u) << variable << " is outside the home: " << folder;
        std::ofstream(std::string(folder) + "/written") << "x";
    }
    std::ofstream(std::string(home) + "/.vezmora-settings") << "x";
    std::ofstream(std::getenv("VZ_HARNESS_REPORT")) << home << "\n";
}

struct ReaperCase
{
    char const* name;
    // Run by sh; writes the pid of the process that must not outlive the entry to $PIDFILE.
    char const* script;
};

// Each command leaves a process behind in its own way; the reaper ends with the command, and the process is gone.
TEST(TestHarness, NothingAnEntryStartsOutlivesIt)
{
    ASSERT_FALSE(reaperPath().empty());
    ReaperCase const cases[] = {
        {"a daemon that detached itself into a session of its own", "setsid sh -c 'echo $$ >\"$PIDFILE\"; exec sleep 300' &"},
        {"a child that ignores SIGTERM", "sh -c 'trap \"\" TERM; echo $$ >\"$PIDFILE\"; while :; do sleep 1; done' &"},
        {"a grandchild whose parent exited", "sh -c 'sleep 300 & echo $! >\"$PIDFILE\"'"},
    };
    for (auto const& entry : cases) {
        SCOPED_TRACE(entry.name);
        test_support::TempFolder folder;
        std::string const pidFile = folder.str() + "/pid";
        QProcess reaper;
        QProcessEnvironment environment = reaperEnvironment();
        environment.insert(QStringLiteral("PIDFILE"), QString::fromStdString(pidFile));
        reaper.setProcessEnvironment(environment);
        // The command waits until the process has written its pid, then ends with status 3.
        std::string const script =
            std::string(entry.script) + "\nwhile [ ! -s \"$PIDFILE\" ]; do sleep 0.02; done; exit 3";
        reaper.start(QString::fromStdString(reaperPath()),
                     {QStringLiteral("selftest"), QStringLiteral("entry"), QStringLiteral("sh"), QStringLiteral("-c"),
                      QString::fromStdString(script)});
        ASSERT_TRUE(reaper.waitForFinished(20000));
        EXPECT_EQ(reaper.exitCode(), 3) << "the command's own status";
        pid_t const left = readPid(pidFile);
        ASSERT_GT(left, 0);
        EXPECT_FALSE(processRuns(left));
        if (processRuns(left))
            ::kill(left, SIGKILL);
    }
}

// ctest killed outright (SIGKILL, as a CI runner's time limit does): the entry it was running is ended with it.
TEST(TestHarness, AnEntryEndsWhenCtestIsKilled)
{
    ASSERT_FALSE(reaperPath().empty());
    test_support::TempFolder folder;
    std::string const pidFile = folder.str() + "/pid";
    std::string const parentFile = folder.str() + "/parent";
    // A stand-in for ctest: a shell that starts the reaper, says its own pid and waits.
    std::string const script = "echo $$ >\"" + parentFile + "\"; \"" + reaperPath() +
                               "\" selftest entry sh -c 'echo $$ >\"" + pidFile +
                               "\"; exec sleep 300' ; sleep 300";
    QProcess parent;
    parent.setProcessEnvironment(reaperEnvironment());
    parent.start(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromStdString(script)});
    ASSERT_TRUE(parent.waitForStarted());
    pid_t const test = readPid(pidFile);
    ASSERT_GT(test, 0);
    ASSERT_TRUE(processRuns(test));
    ::kill(pid_t(parent.processId()), SIGKILL);
    parent.waitForFinished(5000);
    EXPECT_TRUE(test_support::eventually([&] { return !processRuns(test); }, 10000))
        << "the entry's process outlived its ctest";
    if (processRuns(test))
        ::kill(test, SIGKILL);
}

// The entries that only compute run below the normal priority, so that those keeping real time get the processor
// first on a busy machine.
TEST(TestHarness, AnEntryRunsAtTheNicenessItIsGiven)
{
    ASSERT_FALSE(reaperPath().empty());
    QProcess reaper;
    reaper.setProcessEnvironment(reaperEnvironment());
    reaper.start(QString::fromStdString(reaperPath()),
                 {QStringLiteral("--nice=7"), QStringLiteral("selftest"), QStringLiteral("entry"), QStringLiteral("nice")});
    ASSERT_TRUE(reaper.waitForFinished(20000));
    EXPECT_EQ(reaper.exitCode(), 0);
    EXPECT_EQ(reaper.readAllStandardOutput().trimmed(), QByteArray("7"));
}

// The state letter of a process (R, S, T for stopped...), or 0 when it is gone.
char processState(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t const close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : 0;
}

// An entry that runs alone stops the process group scripts/test names (its ThreadSanitizer build) while it runs, and
// continues it afterwards. Anything else in the variable, or an entry that does not run alone, pauses nothing; nor
// does the reaper's own group, which would stop ctest with it.
TEST(TestHarness, AnEntryThatRunsAlonePausesTheNamedGroup)
{
    ASSERT_FALSE(reaperPath().empty());
    test_support::TempFolder folder;
    std::string const pidFile = folder.str() + "/pid";
    // The stand-in for the build: a group of its own that keeps running.
    QProcess build;
    build.start(QStringLiteral("setsid"), {QStringLiteral("sh"), QStringLiteral("-c"),
                                           QString::fromStdString("echo $$ >'" + pidFile + "'; while :; do sleep 0.05; done")});
    ASSERT_TRUE(build.waitForStarted());
    pid_t const group = readPid(pidFile);
    ASSERT_GT(group, 0);

    struct PauseCase {
        char const* name;
        bool alone;
        std::string variable;
        bool paused;
    };
    PauseCase const cases[] = {
        {"an entry that runs alone", true, std::to_string(group), true},
        {"an entry that runs beside others", false, std::to_string(group), false},
        {"a group number with more after it", true, std::to_string(group) + "x", false},
        {"no number", true, "build", false},
        {"an empty variable", true, "", false},
        {"the reaper's own group", true, std::to_string(::getpgrp()), false},
    };
    for (auto const& entry : cases) {
        SCOPED_TRACE(entry.name);
        QProcessEnvironment environment = reaperEnvironment();
        environment.insert(QStringLiteral("VZ_PAUSE_WHILE_ALONE"), QString::fromStdString(entry.variable));
        QStringList arguments;
        if (entry.alone)
            arguments << QStringLiteral("--alone");
        // The entry prints the build's state while it runs: T when it is stopped.
        arguments << QStringLiteral("selftest") << QStringLiteral("entry") << QStringLiteral("sh") << QStringLiteral("-c")
                  << QString::fromStdString("cut -d')' -f2 /proc/" + std::to_string(group) + "/stat | cut -c2");
        QProcess reaper;
        reaper.setProcessEnvironment(environment);
        reaper.start(QString::fromStdString(reaperPath()), arguments);
        ASSERT_TRUE(reaper.waitForFinished(20000));
        EXPECT_EQ(reaper.exitCode(), 0);
        QByteArray const during = reaper.readAllStandardOutput().trimmed();
        EXPECT_EQ(during == QByteArray("T"), entry.paused) << "the build's state during the entry: " << during.constData();
        EXPECT_TRUE(test_support::eventually([&] { return processState(group) != 'T'; }, 5000))
            << "the build was left stopped";
    }
    ::kill(-group, SIGCONT);
    ::kill(-group, SIGKILL);
    build.waitForFinished(5000);
}

} // namespace
