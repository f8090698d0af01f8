#pragma once

// The start the engine's timing programs share: every setting and data file of the run goes to a temporary folder,
// and without a display the program runs offscreen. Call before the application object exists.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdio>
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

} // namespace bench
