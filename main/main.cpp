#include "libcore/data_storing/import/imports.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/log/logger.h"
#include "libcore/misc/storage_location.h"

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
    QCoreApplication::setOrganizationName(QString::fromStdWString(core::feature::manager()->companyNameSystem()));
    QCoreApplication::setApplicationName(core::feature::manager()->appNameForQApplication());
    QCoreApplication::setApplicationVersion(VZ_VERSION_STRING);

    QString const folder = core::misc::logFolder();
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

    // Data that older versions left behind is carried over before anything reads the current storage.
    core::data_storing::import::performRequiredImports();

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
