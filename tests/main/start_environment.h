#pragma once

// How the tests start the program on a machine of their own making.

#include "tests/support/eventually.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace start_environment {

// Where the program finds a screen: none at all, Qt's offscreen platform asked for by name, or the test's own X
// display (the tests of a folder run under XVFB have one).
enum class Screen
{
    None,
    Offscreen,
    TestDisplay,
};

// The environment of a start under the home: no PipeWire session, the runtime folder inside the home, and by
// default the offscreen platform, since the program refuses to start without any.
inline QProcessEnvironment startEnvironment(QString const& home, QString const& extensionId,
                                            Screen screen = Screen::Offscreen)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_RUNTIME_DIR", home + "/runtime");
    QDir().mkpath(home + "/runtime");
    QFile::setPermissions(home + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert("VEZMORA_DATA_HOME", home + "/data");
    env.insert("VZ_CAMERA_EXTENSION_ID", extensionId);
    // No camera extension: one the program activated would outlive the test (it is not the program's child).
    env.insert("VZ_CAMERA_EXTENSION_PROGRAM", home + "/no-camera-extension");
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    if (screen != Screen::TestDisplay)
        env.remove("DISPLAY");
    if (screen == Screen::Offscreen)
        env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("PIPEWIRE_REMOTE");
    env.remove("PIPEWIRE_RUNTIME_DIR");
    return env;
}

// Everything the program's log files under the data folder hold so far.
inline QByteArray logText(QString const& dataFolder)
{
    QDir const logs(dataFolder + "/Logs");
    QByteArray text;
    for (QString const& name : logs.entryList(QDir::Files)) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += file.readAll();
    }
    return text;
}

inline bool waitForLog(QString const& dataFolder, QByteArray const& part, int timeoutMs)
{
    // Each ask reads the whole log folder.
    return test_support::eventually([&] { return logText(dataFolder).contains(part); }, timeoutMs,
                                    test_support::kAskProcessEveryMs);
}

// A run of the program (or another, named) that is ended, killed if need be, when the test leaves it, also when the
// test fails.
struct ProgramRun
{
    QProcess process;

    ProgramRun(QProcessEnvironment const& env, QStringList const& arguments,
               QString const& program = qEnvironmentVariable("VZ_VEZMORA_BINARY"))
    {
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        process.waitForStarted();
    }
    ~ProgramRun()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
    // The exit code once the run ended by itself; -1000 when it did not end in time (it is killed then).
    int finish(int timeoutMs = 30000)
    {
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished(10000);
            return -1000;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2000;
    }
    int terminate()
    {
        process.terminate();
        return finish(20000);
    }
    QString out() { return QString::fromLocal8Bit(process.readAllStandardOutput()); }
    QString err() { return QString::fromLocal8Bit(process.readAllStandardError()); }
};

} // namespace start_environment
