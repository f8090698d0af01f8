/*
 * Runs single disabled gtest cases of the running test binary in child processes and checks how
 * they ended. A start function builds the environment and the gtest filter and launches into the
 * caller's QProcess; an expect function then waits on that same object and reads its output. The
 * runChild overloads do both in one call.
 */
#include "tests/support/child_process.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <unistd.h>

namespace test_support {

QString testProgramPath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // QProcess opens this link in the forked child, which is still this same program, so it leads
    // to the right binary.
    return QStringLiteral("/proc/self/exe");
}

QString childTestName(char const* name)
{
    QString const given = QString::fromLatin1(name);
    return given.contains(QLatin1Char('.')) ? given : QStringLiteral("Child.DISABLED_") + given;
}

void startChild(QProcess& process, char const* name)
{
    startChild(process, name, {});
}

void startChild(QProcess& process, char const* name, ChildEnvironment const& environment)
{
    // The set environment replaces the inherited one, so it starts from a full copy; an extra
    // variable overrides one of the same name.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto const& [key, value] : environment)
        env.insert(key, value);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(testProgramPath(), {QStringLiteral("--gtest_also_run_disabled_tests"),
                                      QStringLiteral("--gtest_filter=") + childTestName(name)});
}

// The shell receives the program's path as $0 and the folder as $1; shift drops the folder, so
// "$@" holds just the gtest options. The path is resolved beforehand, since /proc/self/exe would
// name another program inside the shell.
bool startChildOnSmallDisk(QProcess& process, char const* name, QString const& folder, QString const& size,
                           ChildEnvironment const& environment)
{
    // Without root, -r maps the user to root in a new user namespace, which is what permits the
    // mount.
    QString const namespaceOption = ::geteuid() == 0 ? QStringLiteral("-m") : QStringLiteral("-rm");
    // A trial run of "true" shows whether the namespace can be made before the caller's process is
    // touched.
    if (QProcess::execute(QStringLiteral("unshare"), {namespaceOption, QStringLiteral("true")}) != 0)
        return false;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto const& [key, value] : environment)
        env.insert(key, value);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The shell mounts the disk and becomes the test program; the mount is private to the namespace.
    process.start(
        QStringLiteral("unshare"),
        {namespaceOption, QStringLiteral("sh"), QStringLiteral("-c"),
         QStringLiteral("mount -t tmpfs -o size=%1 vz-small-disk \"$1\" && shift && exec \"$0\" \"$@\"").arg(size),
         QFileInfo(testProgramPath()).canonicalFilePath(), folder, QStringLiteral("--gtest_also_run_disabled_tests"),
         QStringLiteral("--gtest_filter=") + childTestName(name)});
    return true;
}

void expectChildEnded(QProcess& process, char const* name, QString const& success, int timeoutMs)
{
    // The assertion leaves this function only; the caller carries on after a timeout.
    ASSERT_TRUE(process.waitForFinished(timeoutMs)) << name;
    QString const output = QString::fromUtf8(process.readAll());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(success)) << output.toStdString();
}

void expectChildPassed(QProcess& process, char const* name, int timeoutMs)
{
    // A filter that matches nothing reports 0 tests passed, so the count also catches a misspelt
    // child name.
    expectChildEnded(process, name, QStringLiteral("[  PASSED  ] 1 test."), timeoutMs);
}

void runChild(char const* name)
{
    // The type is spelled out because a bare {} would fit the QString overload as well.
    runChild(name, ChildEnvironment{});
}

void runChild(char const* name, ChildEnvironment const& environment)
{
    QProcess process;
    startChild(process, name, environment);
    expectChildPassed(process, name);
}

void runChild(char const* name, QString const& dataHome)
{
    runChild(name, {{QStringLiteral("VEZMORA_DATA_HOME"), dataHome}});
}

} // namespace test_support
