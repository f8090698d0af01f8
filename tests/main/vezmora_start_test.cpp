/*
 * Runs the program as a child process under a temporary home and judges it from outside: by its
 * log files, output streams, exit code and the files it leaves. Both tests wait for "The engine
 * runs" in the log before they send a signal or start a second copy, so neither meets a program
 * still starting. A wait for that line or for an end that runs out kills the child before the
 * assertion on it. Starts meant to meet each other share one home, and through it one runtime
 * folder.
 */
#include "tests/main/start_environment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace {

using start_environment::logText;
using start_environment::Screen;
using start_environment::startEnvironment;
using start_environment::waitForLog;

QString binary()
{
    return qEnvironmentVariable("VZ_VEZMORA_BINARY");
}

// One pass of the stop test; `verbose` picks the argument and also what the error output is
// expected to hold.
struct StopCase
{
    int signal;
    char const* name;
    bool verbose;
};

// The program under a home of its own, on a display of the test's own without PipeWire: it says so, runs until it is
// told to stop, then takes the engine down and ends with 0. Its debug messages (the teardown's traces among them)
// are written only with --verbose.
TEST(VezmoraStart, RunsUntilTerminatedThenTearsDownAndEndsWithZero)
{
    ASSERT_FALSE(binary().isEmpty());
    for (StopCase const c : {StopCase{SIGTERM, "SIGTERM", false}, StopCase{SIGINT, "SIGINT", true}}) {
        SCOPED_TRACE(std::string(c.name) + (c.verbose ? ", verbose" : ", default"));
        // A new home for each pass: log lines of the SIGTERM pass could otherwise satisfy the wait
        // of the SIGINT pass, and its files the checks at the end.
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QString const data = home.path() + "/data";

        QProcessEnvironment const env =
            startEnvironment(home.path(), QStringLiteral("test.Vezmora.start.%1").arg(c.signal), Screen::TestDisplay);

        QProcess process;
        process.setProcessEnvironment(env);
        process.start(binary(), c.verbose ? QStringList{QStringLiteral("--verbose")} : QStringList());
        ASSERT_TRUE(process.waitForStarted());
        bool const running = waitForLog(data, "The engine runs", 30000);
        if (!running)
            process.kill();
        // The streamed text is evaluated only on failure, so a good run keeps its error output
        // unread for the checks below.
        ASSERT_TRUE(running) << process.readAllStandardError().constData() << logText(data).constData();
        EXPECT_EQ(process.state(), QProcess::Running) << "the program stays up";

        // QProcess::terminate() sends SIGTERM only, so SIGINT has to go to the process id
        // directly.
        QElapsedTimer stopping;
        stopping.start();
        ::kill(pid_t(process.processId()), c.signal);
        // Waits longer than the limit checked below: an end after 12 s still yields its exit code
        // and output, and fails on the time alone.
        bool const ended = process.waitForFinished(15000);
        if (!ended)
            process.kill();
        ASSERT_TRUE(ended) << "the program did not end after " << c.name;
        EXPECT_LT(stopping.elapsed(), 10000);
        // A process that dies of the signal itself counts as CrashExit, so this holds only if the
        // program handles the signal.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);

        QByteArray const errors = process.readAllStandardError();
        // Compared with `verbose`, so each trace must be present in the SIGINT pass and absent in
        // the SIGTERM pass.
        for (char const* trace : {"core::Core::~Core()", "core::audio::Core::~Core()", "::~Box()", "Goodbuy!",
                                  "Start importing old effects"})
            EXPECT_EQ(errors.contains(trace), c.verbose) << trace << " in:\n" << errors.constData();
        if (!c.verbose) {
            EXPECT_TRUE(errors.isEmpty()) << errors.constData();
        }
        QString const said = QString::fromUtf8(process.readAllStandardOutput());
        QStringList const lines = said.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Stops here on another count, since the lines are indexed below.
        ASSERT_EQ(lines.size(), 3) << said.toStdString();
        EXPECT_EQ(lines[0], "Vezmora runs. Its log is in " + data + "/Logs/");
        // The socket path follows from XDG_RUNTIME_DIR: a home of /tmp/a gives
        // /tmp/a/runtime/pipewire-0.
        EXPECT_EQ(lines[1], "The virtual camera and microphone cannot be offered: no PipeWire session is reachable "
                            "(nothing listens "
                            "on " +
                                home.path() + "/runtime/pipewire-0 (is PipeWire running in this session?)).");
        EXPECT_TRUE(lines[2].startsWith("Stop Vezmora with Ctrl+C.")) << said.toStdString();
        QByteArray const log = logText(data);
        EXPECT_TRUE(log.contains("UI")) << "the UI thread's name is not in the log";
        EXPECT_TRUE(log.contains("ends with code 0")) << log.constData();
        // The one-time imports ran, the scenes were stored and the metrics store kept the running time.
        EXPECT_TRUE(QFile::exists(data + "/state_storage"));
        EXPECT_TRUE(QFile::exists(data + "/Vezmora/settings"));
        EXPECT_TRUE(QFile::exists(data + "/Vezmora/metrics"));
    }
}

// A second start while the first runs ends at once with 0 and the message; a runtime folder that cannot hold
// the lock is an error with its reason, not a running copy.
TEST(VezmoraStart, ASecondStartEndsAtOnceWhileTheFirstRunsAndABrokenLockIsAnError)
{
    ASSERT_FALSE(binary().isEmpty());
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QString const data = home.path() + "/data";

    QProcess first;
    first.setProcessEnvironment(
        startEnvironment(home.path(), QStringLiteral("test.Vezmora.second-start"), Screen::TestDisplay));
    first.start(binary(), QStringList());
    ASSERT_TRUE(first.waitForStarted());
    bool const running = waitForLog(data, "The engine runs", 30000);
    if (!running)
        first.kill();
    ASSERT_TRUE(running) << first.readAllStandardError().constData() << logText(data).constData();

    QProcess second;
    second.setProcessEnvironment(
        startEnvironment(home.path(), QStringLiteral("test.Vezmora.second-start"), Screen::TestDisplay));
    second.start(binary(), QStringList());
    bool const secondEnded = second.waitForFinished(20000);
    if (!secondEnded)
        second.kill();
    // Not an ASSERT: the test must go on to end the first copy.
    EXPECT_TRUE(secondEnded);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(second.readAllStandardOutput().toStdString(), "Vezmora has already started.\n");

    // The first copy has to be gone before the third start, which would otherwise meet a running
    // copy as well as the opened folder.
    first.terminate();
    bool const firstEnded = first.waitForFinished(15000);
    if (!firstEnded)
        first.kill();
    EXPECT_TRUE(firstEnded);
    EXPECT_EQ(first.exitCode(), 0);

    // The lock's folder opened to every user: the start refuses it and says why.
    ASSERT_TRUE(QFile::setPermissions(home.path() + "/runtime/vezmora", QFileDevice::Permissions(0x7777)));
    // startEnvironment() resets the permissions of the runtime folder only, not of the folder
    // inside it, so the opened mode is still there when this copy starts.
    QProcess broken;
    broken.setProcessEnvironment(
        startEnvironment(home.path(), QStringLiteral("test.Vezmora.second-start"), Screen::TestDisplay));
    broken.start(binary(), QStringList());
    bool const brokenEnded = broken.waitForFinished(20000);
    if (!brokenEnded)
        broken.kill();
    EXPECT_TRUE(brokenEnded);
    EXPECT_NE(broken.exitCode(), 0);
    QByteArray const errors = broken.readAllStandardError();
    EXPECT_TRUE(errors.contains("open to other users")) << errors.constData();
    EXPECT_FALSE(errors.contains("already started")) << errors.constData();
}

} // namespace
