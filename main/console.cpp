#include "main/console.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vezmora::console {

namespace {

bool showDebug = false;

void filterMessage(QtMsgType type, QMessageLogContext const& context, QString const& message)
{
    if (type == QtDebugMsg && !showDebug)
        return;
    QByteArray const line = qFormatLogMessage(type, context, message).toLocal8Bit();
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
    qInstallMessageHandler(filterMessage);
}

PipeWireSession probePipeWireSession()
{
    // The client library's own rule: PIPEWIRE_REMOTE names the socket, inside PIPEWIRE_RUNTIME_DIR or else
    // XDG_RUNTIME_DIR, and "pipewire-0" by default.
    PipeWireSession session;
    QString name = qEnvironmentVariable("PIPEWIRE_REMOTE");
    if (name.isEmpty())
        name = QStringLiteral("pipewire-0");
    QString folder = qEnvironmentVariable("PIPEWIRE_RUNTIME_DIR");
    if (folder.isEmpty())
        folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (name.startsWith(QLatin1Char('/'))) {
        session.socketPath = name;
    } else if (folder.isEmpty()) {
        session.reason = QStringLiteral("XDG_RUNTIME_DIR is not set, so there is no desktop session to find it in");
        return session;
    } else {
        session.socketPath = QDir(folder).filePath(name);
    }

    QByteArray const path = QFile::encodeName(session.socketPath);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (static_cast<std::size_t>(path.size()) >= sizeof address.sun_path) {
        session.reason = QStringLiteral("its socket path %1 is too long").arg(session.socketPath);
        return session;
    }
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()) + 1);
    int const fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        session.reason = QString::fromLocal8Bit(std::strerror(errno));
        return session;
    }
    if (::connect(fd, reinterpret_cast<sockaddr const*>(&address), sizeof address) == 0) {
        session.reachable = true;
    } else {
        int const error = errno;
        session.reason = error == ENOENT ? QStringLiteral("nothing listens on %1 (is PipeWire running in this "
                                                          "session?)")
                                               .arg(session.socketPath)
                                         : QStringLiteral("%1: %2").arg(session.socketPath,
                                                                        QString::fromLocal8Bit(std::strerror(error)));
    }
    ::close(fd);
    return session;
}

QString startMessage(StartReport const& report)
{
    QString text = QStringLiteral("Vezmora runs. Its log is in %1\n").arg(QDir::toNativeSeparators(report.logFolder));
    if (report.pipeWire.reachable) {
        text += QStringLiteral("The virtual camera \"%1\" is offered through PipeWire (node \"%2\"): applications "
                               "that read cameras through PipeWire can open it.\n")
                    .arg(report.cameraName, report.nodeName);
    } else {
        text += QStringLiteral("The virtual camera cannot be offered: no PipeWire session is reachable (%1).\n")
                    .arg(report.pipeWire.reason);
    }
    text += QStringLiteral("Stop Vezmora with Ctrl+C. To remove what it registered (the camera extension's "
                           "autostart entry, and the extension if it runs): vezmora --deactivateCamExt\n");
    return text;
}

} // namespace vezmora::console
