#include "main/console.h"

#include "libcore/log/logger.h"

#include <QByteArray>
#include <QDir>
#include <QLoggingCategory>
#include <QtGlobal>

#include <cstdio>
#include <cstring>

namespace vezmora::console {

namespace {

bool showDebug = false;

P7::TraceLevel levelOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return P7::Debug;
    case QtInfoMsg:
        return P7::Info;
    case QtWarningMsg:
        return P7::Warning;
    case QtCriticalMsg:
        return P7::Error;
    case QtFatalMsg:
        break;
    }
    return P7::Critical;
}

void filterMessage(QtMsgType type, QMessageLogContext const& context, QString const& message)
{
    // Debug and info messages are the program's chatter, written only when asked for. Warnings and errors of the
    // engine and of Qt go into the program's log, and on the standard error stream only when asked for: that stream
    // is the user's, and what the program has to tell the user it writes there itself. Before the log is open and
    // after it is closed there is nowhere else, and a fatal message ends the program: those are written there too.
    if ((type == QtDebugMsg || type == QtInfoMsg) && !showDebug)
        return;
    QString const text = qFormatLogMessage(type, context, message);
    bool const logged = type != QtDebugMsg && type != QtInfoMsg &&
                        P7::Logger::log(levelOf(type), text, vz::log::Channel::Qt,
                                        static_cast<unsigned short>(context.line), context.file, context.function);
    if (logged && !showDebug && type != QtFatalMsg)
        return;
    QByteArray const line = text.toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

} // namespace

bool verboseRequested(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return false;
        if (std::strcmp(argv[i], "--verbose") == 0)
            return true;
    }
    return false;
}

void installMessageFilter(bool verbose)
{
    showDebug = verbose;
    P7::Logger::setVerbose(verbose);
    qInstallMessageHandler(filterMessage);
    // Messages dropped anyway need not be made: code that builds costly debug text asks the category first.
    if (!verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
}

QString startMessage(StartReport const& report)
{
    QString text = QStringLiteral("Vezmora runs. Its log is in %1\n").arg(QDir::toNativeSeparators(report.logFolder));
    if (report.pipeWire.reachable) {
        text += QStringLiteral("The virtual camera \"%1\" is offered through PipeWire (node \"%2\"): applications "
                               "that read cameras through PipeWire can open it.\n")
                    .arg(report.cameraName, report.nodeName);
        if (report.microphone) {
            text += QStringLiteral("The virtual microphone \"%1\" is offered through PipeWire (node \"%2\"): "
                                   "applications that record from microphones through PipeWire or PulseAudio hear "
                                   "the program's sound.\n")
                        .arg(report.microphoneName, report.microphoneNodeName);
        }
    } else {
        text += QStringLiteral("The virtual camera and microphone cannot be offered: no PipeWire session is reachable "
                               "(%1).\n")
                    .arg(QString::fromStdString(report.pipeWire.reason));
    }
    text += QStringLiteral("Stop Vezmora with Ctrl+C. To remove what it registered (the camera extension's "
                           "autostart entry, and the extension if it runs): vezmora --deactivateCamExt\n");
    return text;
}

} // namespace vezmora::console
