#pragma once

// Further starts of the program under test: the test program runs one of its own disabled tests,
// Child.DISABLED_<name>, in a process of its own, and the child reports through its gtest result. A name with a
// dot in it is taken as the whole test name, for children of another suite ("VideoChild.DISABLED_ReadValues").

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace test_support {

// The program's own path, also before (or without) a QCoreApplication.
inline QString testProgramPath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QStringLiteral("/proc/self/exe");
}

// The gtest filter that selects the child called `name`.
inline QString childTestName(char const* name)
{
    QString const given = QString::fromLatin1(name);
    return given.contains(QLatin1Char('.')) ? given : QStringLiteral("Child.DISABLED_") + given;
}

// Starts Child.DISABLED_<name> with the extra environment; the caller waits for it (or talks to it).
inline void startChild(QProcess& process, char const* name,
                       std::vector<std::pair<QString, QString>> const& environment = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto const& [key, value] : environment)
        env.insert(key, value);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(testProgramPath(), {QStringLiteral("--gtest_also_run_disabled_tests"),
                                      QStringLiteral("--gtest_filter=") + childTestName(name)});
}

// Expects a started child to end normally, within the time and with exit code 0, having printed `success`: the
// line a child that ends itself (as a crash would) prints in place of gtest's report.
inline void expectChildEnded(QProcess& process, char const* name, QString const& success, int timeoutMs = 20000)
{
    ASSERT_TRUE(process.waitForFinished(timeoutMs)) << name;
    QString const output = QString::fromUtf8(process.readAll());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(success)) << output.toStdString();
}

// Expects a started child to end, within the time, with its one test passed.
inline void expectChildPassed(QProcess& process, char const* name, int timeoutMs = 20000)
{
    expectChildEnded(process, name, QStringLiteral("[  PASSED  ] 1 test."), timeoutMs);
}

// One start of the program: runs the child to its end and expects it to pass.
inline void runChild(char const* name, std::vector<std::pair<QString, QString>> const& environment = {})
{
    QProcess process;
    startChild(process, name, environment);
    expectChildPassed(process, name);
}

// The same on the data folder dataHome.
inline void runChild(char const* name, QString const& dataHome)
{
    runChild(name, {{QStringLiteral("VEZMORA_DATA_HOME"), dataHome}});
}

} // namespace test_support
