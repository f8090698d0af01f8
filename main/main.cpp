#include "libcore/log/log_wrapper.h"
#include "libcore/log/logger.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <map>
#include <memory>
#include <string>

namespace {

// Where the user's data lives until the storage locations arrive; VEZMORA_DATA_HOME overrides the root so
// that tests and trial runs never write into the real home folder.
QString dataLocation()
{
    QString const overridden = qEnvironmentVariable("VEZMORA_DATA_HOME");
    if (!overridden.isEmpty()) {
        return QDir(overridden).absolutePath();
    }
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty()) {
        base = QDir::homePath() + "/.local/share";
    }
    return QDir(base + "/Vezmora/Vezmora").absolutePath();
}

QString logFolder()
{
    return dataLocation() + "/Logs/";
}

void ignoreBrokenPipe()
{
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

int executeApplication(int& argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName("Vezmora");
    QCoreApplication::setApplicationName("Vezmora");
    QCoreApplication::setApplicationVersion(VZ_VERSION_STRING);

    QString const folder = logFolder();
    if (!QDir(folder).exists()) {
        QDir().mkpath(folder);
    }

    auto logger =
        std::make_unique<P7::Logger>(std::map<std::string, std::string>{{"/P7.Dir", folder.toUtf8().toStdString()}});
    P7::Logger::registerThread("UI");
    P7::Logger::setTerminationHandler([] { QCoreApplication::quit(); });
    ignoreBrokenPipe();

    P7::LogWrapper(P7::Info, "main", __LINE__, __FILE__, __func__).textStream()
        << "Vezmora " << VZ_VERSION_STRING << " started, log folder " << folder;

    // Nothing runs in the event loop yet: the program ends as soon as it has started.
    QTimer::singleShot(0, &application, [] { QCoreApplication::quit(); });
    int const code = QCoreApplication::exec();

    P7::LogWrapper(P7::Info, "main", __LINE__, __FILE__, __func__).textStream() << "Vezmora ends with code " << code;
    P7::Logger::unregisterThread();
    logger.reset();
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    int const code = executeApplication(argc, argv);
    qDebug() << "Goodbuy!";
    return code;
}
