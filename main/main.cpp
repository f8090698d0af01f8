#include "core/core/core.h"
#include "core/video/driver/system_extension_installer.h"
#include "libcore/data_storing/import/imports.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/feature_video_device.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/log/logger.h"
#include "libcore/metrics/collector.h"
#include "libcore/metrics/virtual_background_metrics.h"
#include "libcore/misc/storage_location.h"
#include "libcore/settings/settings.h"
#include "main/console.h"
#include "platform/audio/virtual_microphone.h"
#include "platform/cmio/runtime_folder.h"
#include "platform/sysext/extension_manager.h"
#include "ui/common/user_app_data_initializer.h"
#include "ui/helpers/run_guard.h"
#include "ui/platform/misc/log_environment_info.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QSurfaceFormat>
#include <QTextStream>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <exception>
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

// A termination request is written into a pipe by the signal handler (all it may safely do) and read on the UI
// thread, which then ends the event loop so that everything is torn down in order.
int terminationPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    char const byte = 1;
    ssize_t const written = write(terminationPipe[1], &byte, 1);
    (void)written;
}

std::unique_ptr<QSocketNotifier> quitOnTerminationSignals()
{
    if (pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return nullptr;
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    auto notifier = std::make_unique<QSocketNotifier>(terminationPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [] {
        char byte = 0;
        while (read(terminationPipe[0], &byte, 1) > 0) {
        }
        QCoreApplication::quit();
    });
    return notifier;
}

// The engine's OpenGL and widgets need a display connection; a machine without a desktop gets the offscreen one.
void chooseDisplayPlatform()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// "--deactivateCamExt": the camera extension is stopped and its autostart entry removed, then the run ends.
int deactivateCameraExtension()
{
    QString const bundleId = core::video::driver::cameraExtensionBundleId();
    {
        core::video::driver::SystemExtensionInstaller installer(bundleId, nullptr);
        installer.uninstallWaitComplete();
    }
    std::string const id = bundleId.toStdString();
    std::string const entry = platform::sysext::autostartEntry(id);
    bool const entryLeft = !entry.empty() && QFile::exists(QString::fromStdString(entry));
    int const running = platform::sysext::runningExtensionProcess(id);
    QTextStream out(stdout);
    if (entryLeft || running != 0) {
        QTextStream(stderr)
            << "The camera extension could not be removed:"
            << (entryLeft ? QStringLiteral(" its autostart entry %1 is still there;").arg(QString::fromStdString(entry))
                          : QString())
            << (running != 0 ? QStringLiteral(" it still runs as process %1;").arg(running) : QString())
            << " see the log for the reason.\n";
        return 1;
    }
    out << "The camera extension is stopped and its autostart entry removed.\n";
    return 0;
}

int executeApplication(int& argc, char** argv)
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    // The settings groups exist before the application object.
    core::settings::initializeGlobalSettings();

    chooseDisplayPlatform();
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromStdWString(core::feature::manager()->companyNameSystem()));
    QCoreApplication::setApplicationName(core::feature::manager()->appNameForQApplication());
    QCoreApplication::setApplicationVersion(VZ_VERSION_STRING);
    QGuiApplication::setQuitOnLastWindowClosed(false);

    // The one-shot options are carried out before the single-instance lock: they work while a copy runs.
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption const deactivate(QStringLiteral("deactivateCamExt"),
                                        QStringLiteral("Deactivate camera extension"));
    QCommandLineOption const verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Write the debug and info messages to the standard error stream"));
    parser.addOption(deactivate);
    parser.addOption(verbose);
    parser.process(application);
    if (parser.isSet(deactivate))
        return deactivateCameraExtension();

    // One copy per user. Only a lock held by a running copy means "already started"; a lock that cannot be taken
    // at all is an error of its own, so that a broken runtime folder does not pass for a running program.
    ui::helpers::RunGuard guard(
        QStringLiteral("%1Guard").arg(QString::fromStdWString(core::feature::manager()->appNameSystem())));
    if (!guard.acquare()) {
        if (guard.heldByAnotherCopy()) {
            qDebug("Vezmora has already started.");
            QTextStream(stdout) << "Vezmora is already running.\n";
            return 0;
        }
        qCritical("Vezmora could not make sure it runs only once: %s", qUtf8Printable(guard.errorString()));
        return 1;
    }

    QString const folder = core::misc::logFolder();
    if (!QDir(folder).exists()) {
        QDir().mkpath(folder);
    }

    auto logger =
        std::make_unique<P7::Logger>(std::map<std::string, std::string>{{"/P7.Dir", folder.toUtf8().toStdString()}});
    P7::Logger::registerThread("UI");
    P7::Logger::setTerminationHandler([] { QCoreApplication::quit(); });
    ignoreBrokenPipe();
    std::unique_ptr<QSocketNotifier> const termination = quitOnTerminationSignals();

    P7::LogWrapper(P7::Info, "main", __LINE__, __FILE__, __func__).textStream()
        << "Vezmora " << VZ_VERSION_STRING << " started, log folder " << folder;
    // What support staff need to know of this installation and machine, once per start.
    platform::logEnvironmentInfo();

    // Data that older versions left behind is carried over before anything reads the current storage.
    core::data_storing::import::performRequiredImports();

    // The content the installation shares with every user is brought into the user's folder once per version.
    {
        ui::common::UserAppDataInitializer initializer;
        if (initializer.needCopyFromCommon())
            initializer.copyFromCommonData();
    }

    int code = 0;
    try {
        // The engine composes the scenes stored in the settings from here on.
        core::Core root;
        // Without a window the program quits when a remote-control client asks it to; queued, so that the
        // client's answer goes out first.
        QObject::connect(&root, &core::Core::exitApplication, QCoreApplication::instance(), &QCoreApplication::quit,
                         Qt::QueuedConnection);
        core::metrics::Collector collector(&root);
        core::metrics::VirtualBackgroundMetrics virtualBackgroundMetrics(&root);
        // There is no main window yet, so it counts as hidden: the engine renders only while something else
        // (an application reading the virtual camera) asks for the picture.
        root.onMainWindowHidden();
        P7::LogWrapper(P7::Info, "main", __LINE__, __FILE__, __func__).textStream() << "The engine runs";
        vezmora::console::StartReport report;
        report.logFolder = folder;
        report.cameraName =
            QString::fromStdString(core::feature::manager()->videoDevice()->cameraExtensionDeviceFriendlyName());
        report.nodeName = QString::fromStdString(platform::cmio::cameraNodeName());
        report.pipeWire = platform::pipewire::probeDaemonSocket();
        report.microphone = root.hasVirtualMicrophone();
        report.microphoneName = QString::fromStdString(core::feature::manager()->vezmoraMicrophoneName());
        report.microphoneNodeName = QString::fromStdString(platform::audio::VirtualMicrophone::Options().nodeName);
        if (!report.pipeWire.reachable) {
            P7::LogWrapper(P7::Warning, "main", __LINE__, __FILE__, __func__).textStream()
                << "The virtual camera and microphone cannot be offered: no PipeWire session is reachable ("
                << QString::fromStdString(report.pipeWire.reason) << ")";
        }
        QTextStream(stdout) << vezmora::console::startMessage(report) << Qt::flush;

        code = QCoreApplication::exec();
        P7::LogWrapper(P7::Info, "main", __LINE__, __FILE__, __func__).textStream() << "Vezmora is stopping";
    } catch (std::exception const& error) {
        // The engine could not be brought up (it has taken down again what it had started).
        P7::LogWrapper(P7::Error, "main", __LINE__, __FILE__, __func__).textStream()
            << "The engine could not start: " << error.what();
        qCritical("Vezmora could not start its engine: %s", error.what());
        code = 1;
    }

    P7::LogWrapper(P7::Info, "main", __LINE__, __FILE__, __func__).textStream() << "Vezmora ends with code " << code;
    P7::Logger::unregisterThread();
    logger.reset();
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    vezmora::console::installMessageFilter(vezmora::console::verboseRequested(argc, argv));
    int const code = executeApplication(argc, argv);
    qDebug() << "Goodbuy!";
    return code;
}
