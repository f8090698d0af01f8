#include "main/entry.h"
#include "core/facade/facades.h"

#include "core/core/core.h"
#include "core/video/driver/system_extension_installer.h"
#include "libcore/auto_login/storage.h"
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/feature_video_device.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/log/logger.h"
#include "libcore/misc/assert.h"
#include "libcore/misc/files.h"
#include "libcore/misc/leak_check_gl_driver.h"
#include "libcore/misc/shutdown.h"
#include "libcore/misc/storage_location.h"
#include "libcore/settings/settings.h"
#include "libcore/video/gl/context_registry.h"
#include "main/console.h"
#include "platform/audio/virtual_microphone.h"
#include "platform/cmio/runtime_folder.h"
#include "platform/sysext/extension_manager.h"
#include "ui/application.h"
#include "ui/helpers/reactivation_channel.h"
#include "ui/helpers/run_guard.h"
#include "ui/main/main_window.h"
#include "ui/platform/misc/log_environment_info.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QSocketNotifier>
#include <QTextStream>
#include <QWindow>

#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <string>

namespace vezmora::entry {

namespace {

char const* const kNoDesktopLine =
    "Vezmora needs a desktop session to show its window: neither DISPLAY nor WAYLAND_DISPLAY is set.\n";

ReactivationHook reactivationHook;
StartedHook startedHook;
// The files named on the command line, opened once the window exists as if the desktop had asked for them.
QStringList filesToOpen;

void ignoreBrokenPipe()
{
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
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
    if (terminationPipe[0] == -1 && pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0)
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

// The command line's options, the same for the check made before anything starts and for the real parse.
struct Options
{
    QCommandLineOption removeSettings{QStringLiteral("remove-settings"), QStringLiteral("Remove Vezmora settings.")};
    QCommandLineOption autologinUsername{QStringLiteral("autologin-username"),
                                         QStringLiteral("Use the Username to stay logged into Vezmora account"),
                                         QStringLiteral("login")};
    QCommandLineOption autologinPassword{QStringLiteral("autologin-password"),
                                         QStringLiteral("Use the Password to stay logged into Vezmora account"),
                                         QStringLiteral("password")};
    QCommandLineOption deactivate{QStringLiteral("deactivateCamExt"), QStringLiteral("Deactivate camera extension")};
    QCommandLineOption verbose{QStringLiteral("verbose"),
                               QStringLiteral("Write the debug, info and warning messages to the standard error "
                                              "stream, besides the log")};

    void addTo(QCommandLineParser& parser) const
    {
        parser.addHelpOption();
        parser.addOption(removeSettings);
        parser.addOption(autologinUsername);
        parser.addOption(autologinPassword);
        parser.addOption(deactivate);
        parser.addOption(verbose);
        parser.addPositionalArgument(
            QStringLiteral("file"), QStringLiteral("A project or preset package, an effect or an effect pack to open."),
            QStringLiteral("[file...]"));
    }

    // A one-shot action ends the run before the window would be made.
    bool oneShot(QCommandLineParser const& parser) const
    {
        return parser.isSet(removeSettings) || parser.isSet(autologinUsername) || parser.isSet(deactivate);
    }
};

// True when this command line leads to the full start with its window. Help, a one-shot action and a command
// line the parser refuses all end before that, and need no desktop: they are what a terminal, a remote shell or
// an uninstall script runs.
bool startsTheWindow(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    Options const options;
    options.addTo(parser);
    if (!parser.parse(arguments))
        return false;
    return !parser.isSet(QStringLiteral("help")) && !parser.isSet(QStringLiteral("help-all")) &&
           !options.oneShot(parser);
}

// The password given on the command line is readable by every user of the machine in the process list for as
// long as the process runs; once parsed, its bytes are wiped from the argument vector the system shows.
void wipePasswordArgument(int argc, char** argv)
{
    QByteArray const name = QByteArrayLiteral("--autologin-password");
    QByteArray const joined = name + '=';
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return;
        if (name == argv[i] && i + 1 < argc) {
            std::memset(argv[i + 1], 0, std::strlen(argv[i + 1]));
            ++i;
        } else if (std::strncmp(argv[i], joined.constData(), size_t(joined.size())) == 0) {
            std::memset(argv[i] + joined.size(), 0, std::strlen(argv[i] + joined.size()));
        }
    }
}

QString guardKey()
{
    return QStringLiteral("%1Guard").arg(QString::fromStdWString(core::feature::manager()->appNameSystem()));
}

// "--remove-settings", refused while a copy runs: that copy would go on with the store removed under it and write
// it back, half, on its way out.
int removeSettingsAction()
{
    ui::helpers::RunGuard guard(guardKey());
    if (!guard.acquare()) {
        if (guard.heldByAnotherCopy())
            QTextStream(stderr) << "Vezmora is running: quit it before removing its settings. Nothing was removed.\n";
        else
            QTextStream(stderr) << "Vezmora could not make sure that no copy of it runs (" << guard.errorString()
                                << "). Nothing was removed.\n";
        return 1;
    }
    resetSettings();
    QTextStream(stdout) << "Settings removed successfully.\n";
    return 0;
}

int autologinAction(QString const& account, QString const& password)
{
    if (!core::auto_login::Storage().saveCredentials({account, password})) {
        QTextStream(stderr) << "The auto-login credentials could not be stored; see the log for the reason.\n";
        return 1;
    }
    QTextStream(stdout) << "The auto-login credentials are stored.\n";
    return 0;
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
    if (entryLeft || running != 0) {
        QTextStream(stderr)
            << "The camera extension could not be removed:"
            << (entryLeft ? QStringLiteral(" its autostart entry %1 is still there;").arg(QString::fromStdString(entry))
                          : QString())
            << (running != 0 ? QStringLiteral(" it still runs as process %1;").arg(running) : QString())
            << " see the log for the reason.\n";
        return 1;
    }
    QTextStream(stdout) << "The camera extension is stopped and its autostart entry removed.\n";
    return 0;
}

void showRefusedSystemBuildWarning()
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Error"),
                    QCoreApplication::translate(
                        "main",
                        "An important update is required in order for Vezmora to run on your computer.  Please "
                        "install the following update of OS X <a href=\"https://support.apple.com/kb/DL1804\">10.10.3 "
                        "supplemental update</a>.<br><br>You can find more information on our <a "
                        "href=\"https://vezmora.com/blog/\">blog</a>.<br><br>Vezmora will now be closed."),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::RichText);
    box.exec();
}

// A second start asked for the window: it is brought to the front only when none of the program's windows shows,
// so that a second start never pulls the window away from where the user is working with another of them. A
// minimised window counts as not showing: the user cannot see it either.
void onReactivationRequested()
{
    for (QWindow const* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && !(window->windowStates() & Qt::WindowMinimized))
            return;
    }
    if (reactivationHook)
        reactivationHook();
    else
        P7::LogWrapper(P7::Info, vz::log::Channel::App, __LINE__, __FILE__, __func__).textStream()
            << "There is no window to show to the second start yet";
}

int runApplication(QApplication& application, QString const& folder)
{
    int code = 0;
    try {
        // The engine root and the interface around it; the main window is made hidden and shown by mode 0.
        ui::Application app(ui::Application::WholeProgram{});
        core::Core* const root = app.core()->engine();
        P7::LogWrapper(P7::Info, vz::log::Channel::App, __LINE__, __FILE__, __func__).textStream() << "The engine runs";
        vezmora::console::StartReport report;
        report.logFolder = folder;
        report.cameraName =
            QString::fromStdString(core::feature::manager()->videoDevice()->cameraExtensionDeviceFriendlyName());
        report.nodeName = QString::fromStdString(platform::cmio::cameraNodeName());
        report.pipeWire = platform::pipewire::probeDaemonSocket();
        report.microphone = root->hasVirtualMicrophone();
        report.microphoneName = QString::fromStdString(core::feature::manager()->vezmoraMicrophoneName());
        report.microphoneNodeName = QString::fromStdString(platform::audio::VirtualMicrophone::Options().nodeName);
        if (!report.pipeWire.reachable) {
            P7::LogWrapper(P7::Warning, vz::log::Channel::App, __LINE__, __FILE__, __func__).textStream()
                << "The virtual camera and microphone cannot be offered: no PipeWire session is reachable ("
                << QString::fromStdString(report.pipeWire.reason) << ")";
        }

        if (!reactivationHook) {
            reactivationHook = [] {
                if (ui::app() && ui::app()->window())
                    ui::app()->window()->bringToFront();
            };
        }
        app.setMode(ui::Application::ShowMainWindow);
        application.installEventFilter(&app);
        for (QString const& file : filesToOpen)
            QCoreApplication::postEvent(&application, new QFileOpenEvent(file));
        filesToOpen.clear();
        QTextStream(stdout) << vezmora::console::startMessage(report) << Qt::flush;

        if (startedHook)
            startedHook();
        code = QCoreApplication::exec();
        P7::LogWrapper(P7::Info, vz::log::Channel::App, __LINE__, __FILE__, __func__).textStream()
            << "Vezmora is stopping";
        application.removeEventFilter(&app);
    } catch (std::exception const& error) {
        // The engine could not be brought up (the application object has taken down again what it had started).
        P7::LogWrapper(P7::Error, vz::log::Channel::App, __LINE__, __FILE__, __func__).textStream()
            << "The engine could not start: " << error.what();
        QTextStream(stderr) << "Vezmora could not start its engine: " << error.what() << "\n";
        code = 1;
    }
    reactivationHook = nullptr;
    return code;
}

} // namespace

void setReactivationHook(ReactivationHook hook)
{
    reactivationHook = std::move(hook);
}

void setStartedHook(StartedHook hook)
{
    startedHook = std::move(hook);
}

bool isRefusedSystemBuild(QString const& build)
{
    return build.compare(QLatin1String("14D131"), Qt::CaseInsensitive) == 0;
}

QString systemBuild()
{
    struct utsname names = {};
    if (::uname(&names) != 0)
        return QString();
    return QString::fromLocal8Bit(names.version);
}

bool hasDesktopSession()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void resetSettings()
{
    {
        QSettings settings;
        settings.beginGroup(QString());
        settings.remove(QString());
        settings.endGroup();
        settings.sync();
    }
    for (QString const& folder :
         {core::misc::effectThumbnailsCacheFolder(), core::misc::lowerThirdThumbnailsCacheFolder(),
          core::misc::galleryThumbnailsCacheFolder()})
        core::misc::removeFileOrDirectory(folder);
    core::AppSettingsObject::resetSettings();
    qDebug("Settings removed successfully.");
}

int executeApplication(int& argc, char** argv, QString& applicationFilePath)
{
    // Nothing starts without a desktop to show the window on. The one-shot options and the help need none, and a
    // command line the parser refuses is left to it, so that a mistyped option is reported as such.
    bool const withoutDesktop = !hasDesktopSession();
    if (withoutDesktop) {
        if (startsTheWindow(argc, argv)) {
            QTextStream(stderr) << kNoDesktopLine;
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    if (argc > 0)
        QCoreApplication::addLibraryPath(QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath() +
                                         QStringLiteral("/../PlugIns/"));

    core::gl::setApplicationDefaults();

    // The settings groups exist before the application object.
    core::settings::initializeGlobalSettings();

    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromStdWString(core::feature::manager()->companyNameSystem()));
    QCoreApplication::setApplicationName(core::feature::manager()->appNameForQApplication());
    QCoreApplication::setApplicationVersion(VZ_VERSION_STRING);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    applicationFilePath = QCoreApplication::applicationFilePath();

    QSettings const settings;
    qDebug() << "Settings file path:" << settings.fileName();

    // The one-shot options are carried out before the single-instance lock is taken for the run; only the first
    // of them counts.
    QCommandLineParser parser;
    Options const options;
    options.addTo(parser);
    parser.process(application);
    if (parser.isSet(options.autologinPassword))
        wipePasswordArgument(argc, argv);
    if (parser.isSet(options.removeSettings))
        return removeSettingsAction();
    if (parser.isSet(options.autologinUsername))
        return autologinAction(parser.value(options.autologinUsername), parser.value(options.autologinPassword));
    if (parser.isSet(options.deactivate))
        return deactivateCameraExtension();
    // Only existing regular files are handed on; the application decides by their kind what to do with them.
    filesToOpen.clear();
    for (QString const& argument : parser.positionalArguments()) {
        QFileInfo const file(argument);
        if (file.isFile())
            filesToOpen << file.absoluteFilePath();
        else
            qDebug().noquote() << "A file named on the command line does not exist and is ignored:" << argument;
    }
    // Qt's own options (-style, -platform, ...) made the early check see an unknown option; without them the command
    // line asks for the window after all.
    if (withoutDesktop) {
        QTextStream(stderr) << kNoDesktopLine;
        return 1;
    }

    // One copy per user. Only a lock held by a running copy means "already started": that copy is asked to show
    // its window. A lock that cannot be taken at all is an error of its own, so that a broken runtime folder does
    // not pass for a running program.
    ui::helpers::RunGuard guard(guardKey());
    if (!guard.acquare()) {
        if (guard.heldByAnotherCopy()) {
            QString const socket = ui::helpers::ReactivationChannel::socketPathFor(guard);
            bool told = true;
            for (QString const& file : filesToOpen)
                told = ui::helpers::ReactivationChannel::requestOpen(socket, file) && told;
            if (filesToOpen.isEmpty())
                told = ui::helpers::ReactivationChannel::requestActivation(socket);
            if (!told)
                qDebug("The running copy did not answer the request to show its window");
            qDebug("Vezmora has already started.");
            QTextStream(stdout) << "Vezmora has already started.\n";
            return 0;
        }
        QTextStream(stderr) << "Vezmora could not make sure it runs only once: " << guard.errorString() << "\n";
        return 1;
    }

    QString const build = systemBuild();
    if (!build.isEmpty()) {
        // Written with the debug messages: on this platform the standard error stream is for the user's errors.
        qDebug().noquote() << "main checkOSVersion()" << build;
        if (isRefusedSystemBuild(build)) {
            showRefusedSystemBuildWarning();
            return 0;
        }
    }

    QApplication::setStartDragDistance(10);

    QString const folder = core::misc::logFolder();
    if (!QDir(folder).exists())
        QDir().mkpath(folder);

    auto logger =
        std::make_unique<P7::Logger>(std::map<std::string, std::string>{{"/P7.Dir", folder.toUtf8().toStdString()}});
    P7::Logger::registerThread("UI");
    P7::Logger::setTerminationHandler([] { QCoreApplication::quit(); });
    ignoreBrokenPipe();
    std::unique_ptr<QSocketNotifier> const termination = quitOnTerminationSignals();

    P7::LogWrapper(P7::Info, vz::log::Channel::App, __LINE__, __FILE__, __func__).textStream()
        << "Vezmora " << VZ_VERSION_STRING << " started, log folder " << folder;
    // What support staff need to know of this installation and machine, once per start.
    platform::logEnvironmentInfo();

    // A second start reaches this copy here; a channel that cannot listen costs only that.
    ui::helpers::ReactivationChannel reactivation;
    if (!reactivation.listen(ui::helpers::ReactivationChannel::socketPathFor(guard))) {
        P7::LogWrapper(P7::Warning, vz::log::Channel::App, __LINE__, __FILE__, __func__).textStream()
            << "A second start cannot reach this copy: " << reactivation.errorString();
    }
    QObject::connect(&reactivation, &ui::helpers::ReactivationChannel::activationRequested, &application,
                     &onReactivationRequested);
    // A file a second start was handed goes the way of one the desktop opens; the window is shown for its dialogs.
    QObject::connect(&reactivation, &ui::helpers::ReactivationChannel::openRequested, &application,
                     [&application](QString const& path) {
                         if (ui::app() && ui::app()->window())
                             ui::app()->window()->bringToFront();
                         QCoreApplication::postEvent(&application, new QFileOpenEvent(path));
                     });

    int const code = runApplication(application, folder);

    P7::LogWrapper(P7::Info, vz::log::Channel::App, __LINE__, __FILE__, __func__).textStream()
        << "Vezmora ends with code " << code;
    reactivation.close();
    P7::Logger::unregisterThread();
    logger.reset();
    guard.release();
    return code;
}

int runProgram(int argc, char** argv)
{
    core::assert::registerThread(core::assert::Thread::UI);
    vezmora::console::installMessageFilter(vezmora::console::verboseRequested(argc, argv));
    QString applicationFilePath;
    int code = executeApplication(argc, argv, applicationFilePath);
    if (code == int(core::misc::ShutdownCode::Restart)) {
        // The lock and everything else of this run is released by now; the new copy finds the lock free.
        if (!QProcess::startDetached(applicationFilePath, QStringList()))
            QTextStream(stderr) << "Vezmora could not start again: " << applicationFilePath << "\n";
        code = 0;
    }
    qDebug() << "Goodbuy!";
    return code;
}

} // namespace vezmora::entry
