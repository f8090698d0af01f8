#pragma once

// The start the engine's timing programs share: every setting and data file of the run goes to a temporary folder,
// and without a display the program runs offscreen. Call before the application object exists.

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace bench {

inline bool useTemporaryHome(QTemporaryDir const& home)
{
    if (!home.isValid()) {
        std::fprintf(stderr, "no temporary folder for the settings\n");
        return false;
    }
    qputenv("VEZMORA_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/share")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}

// The whole start of such a program: a temporary home, then the application object (Application, e.g.
// QGuiApplication), then `run(argc, argv)`; an exception becomes one line on standard error ("<name>: <what>") and
// exit code 1.
template <typename Application, typename Run> int runWithTemporaryHome(int argc, char** argv, char const* name, Run run)
{
    QTemporaryDir home;
    if (!useTemporaryHome(home))
        return 1;
    Application application(argc, argv);
    try {
        return run(argc, argv);
    } catch (std::exception const& error) {
        std::fprintf(stderr, "%s: %s\n", name, error.what());
        return 1;
    }
}

// The start of the box benches: `run(rounds, frames)` with the counts from the command line (5 and 40 by default,
// at least 1 each), then the objects the run left for deletion are deleted while the application object exists.
template <typename Application, typename Run>
int runRoundsWithTemporaryHome(int argc, char** argv, char const* name, Run run)
{
    return runWithTemporaryHome<Application>(argc, argv, name, [&run](int argc, char** argv) {
        int const rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
        int const frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 40;
        int const code = run(rounds, frames);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return code;
    });
}

} // namespace bench
