#include "core/core/core.h"
#include "core/facade/audio.h"
#include "core/facade/calls.h"
#include "core/facade/effects.h"
#include "core/facade/facades.h"
#include "core/facade/outputs.h"
#include "core/facade/service.h"
#include "core/facade/settings.h"
#include "core/media/rtmp/broadcast_manager.h"
#include "libcore/data/legacy_import/imports.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/feature/ui_feature_manager.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/metrics/collector.h"
#include "libcore/metrics/virtual_background_metrics.h"
#include "libcore/misc/file_kinds.h"
#include "libcore/misc/language/language.h"
#include "libcore/misc/storage_location.h"
#include "libcore/misc/urls.h"
#include "libcore/misc/utm.h"
#include "libcore/settings/general.h"
#include "libcore/settings/rtmp_server_info.h"
#include "libcore/settings/settings.h"
#include "libcore/video/core.h"
#include "libcore/video/gl/context_registry.h"
#include "ui/application.h"
#include "ui/application_p.h"
#include "ui/coach_popups/coach_popup_manager.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/types/dpi.h"
#include "ui/common/user_app_data_initializer.h"
#include "ui/desktop/drawing/manager.h"
#include "ui/dialogs/effects/effect_store_dialog.h"
#include "ui/dialogs/html_notification/html_notification_dialog.h"
#include "ui/dialogs/message_dialogs.h"
#include "ui/dialogs/overlay/tools.h"
#include "ui/dialogs/video_overlay/overlay.h"
#include "ui/dialogs/warning_dialog.h"
#include "ui/fullscreen_broadcast_dialog.h"
#include "ui/helpers/animation/animation_manager.h"
#include "ui/helpers/im_feature.h"
#include "ui/helpers/presentation_manager.h"
#include "ui/im/im_window.h"
#include "ui/im/notifications/im_popup_notification_presenter.h"
#include "ui/im/notifications/im_taskbar_notification_presenter.h"
#include "ui/im/video_call/incoming_calls_presenter.h"
#include "ui/login_manager.h"
#include "ui/main/main_menu_controller.h"
#include "ui/main/main_window.h"
#include "ui/platform/notifications/notification_manager.h"
#include "ui/project/export_manager.h"
#include "ui/project/import_manager.h"
#include "ui/services.h"
#include "ui/settings/settings.h"
#include "ui/settings/view_id.h"
#include "ui/shortcuts/controllers/core.h"
#include "ui/shortcuts/shortcut.h"
#include "ui/tools/virtual_background/engine_initialization_error_shower.h"
#include "ui/video/snapshot_animation_sound.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QFont>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QTranslator>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <optional>

// The program's own fonts beyond the faces every widget test has: named here, so that the linker keeps them.
static void initializeProgramFonts()
{
    Q_INIT_RESOURCE(vezmora_fonts_more);
}

namespace ui {

namespace {

using common::types::DPIX;
using common::types::DPIY;

// Every match of "[...]" gets the name, spliced in as written (a name may hold characters that a replacement
// pattern would read as back references).
QString withServerName(QString text, QString const& name)
{
    static QRegularExpression const placeholder(QStringLiteral("\\[.*\\]"));
    QRegularExpressionMatch match = placeholder.match(text);
    int from = 0;
    while (match.hasMatch()) {
        text.replace(match.capturedStart(), match.capturedLength(), name);
        from = match.capturedStart() + name.size();
        match = placeholder.match(text, from);
    }
    return text;
}

// The whole program around one engine root, in the order its parts need each other.
class AssemblyImpl : public Application::Impl
{
public:
    explicit AssemblyImpl(Application* owner) : Impl(owner) {}
    ~AssemblyImpl() override { teardown(); }

    void build() override;
    void teardown() override;
    void setMode(Application::Mode value) override;
    main::MainMenuController* mainMenu() override;
    void setCore(::core::facade::Facades*) override
    {
        VZ_LOG(P7::Warning, vz::log::Channel::App) << "The whole program keeps the engine root it made";
    }
    void filterEvent(QObject* watched, QEvent* event) override;
    void showFullscreenDialog() override { FullscreenBroadcastDialog::openDialog(fullscreenDialog.get()); }

    // Installs the translation of the language, a stored number of core::misc::language::Type.
    void loadLanguage(int language);
    void connectUpdateChecker();

    void onNewVersionAvailable(QString const& version);
    void onHtmlNotification(QString const& url, QByteArray const& data, QSize const& requested);
    void onBroadcastFailed();
    void onStreamFailed(::core::media::rtmp::ServerInfo const& server);
    void onAudioOutputUnexpectedStopped();
    void showOrHideWindow();
    void muteUnmuteGlobalSound();
    void onExit();
    void importDefaultProject();
    // The messaging window's sign-in offer, while the account is signed out.
    void offerSignIn();
    void onCallAccepted(std::shared_ptr<::core::im::Contact> const& contact);
    void onCallConnected();

    // Made by build() in its order, taken down by teardown() in its own. The shortcut manager comes first and goes
    // last: every Shortcut below registers with it and unregisters from it as it goes.
    std::unique_ptr<shortcuts::AppShortcutManager> shortcutManagerObject;
    std::unique_ptr<::core::Core> coreRoot;
    std::unique_ptr<::core::facade::Facades> facades;
    QTranslator* translator = nullptr;
    // The process-wide root of the interface's stored state (settings::uiSettings()), while this assembly has it.
    settings::Settings* interfaceSettings = nullptr;
    // The hints: made before the main window, whose widgets register with it as they are made, and taken down after.
    std::unique_ptr<coach_popups::CoachPopupManager> coachPopupManagerObject;
    // Overlay Mode: made before the main window, whose closing may bring it up, and taken down before it.
    std::unique_ptr<dialogs::video_overlay::Overlay> videoOverlayObject;
    // The effect store's window, made before the main window and taken down with the windows.
    std::unique_ptr<dialogs::effects::EffectStoreDialog> effectStoreObject;
    std::unique_ptr<main::MainWindow> mainWindow;
    std::unique_ptr<tools::virtual_background::EngineInitializationErrorShower> engineErrorShower;
    std::unique_ptr<main::MainMenuController> mainMenuController;
    // The project and preset packages: the import saves through the export, so it comes after it and goes first.
    std::unique_ptr<project::ExportManager> exportManagerObject;
    std::unique_ptr<project::ImportManager> importManagerObject;
    std::unique_ptr<::core::metrics::Collector> metricsCollector;
    std::unique_ptr<::core::metrics::VirtualBackgroundMetrics> virtualBackgroundMetrics;
    // The floating tools window, made hidden after the metrics and taken down with the windows.
    std::unique_ptr<dialogs::overlay::Tools> toolsWindow;
    std::optional<shortcuts::Shortcut> showHideHotkey;
    std::optional<shortcuts::Shortcut> muteUnmuteHotkey;
    std::unique_ptr<platform::NotificationManager> notificationManagerObject;
    // The notifications of messages and contact requests and the unread count, when messaging is on: made after the
    // notification manager and taken down before it and the facades they follow.
    std::unique_ptr<im::ImPopupNotificationPresenter> imPopupPresenterObject;
    std::unique_ptr<im::ImTaskbarNotificationPresenter> imTaskbarPresenterObject;
    // The messaging window's controller, when messaging is on: made before the notifications that open its chats,
    // taken down after the main window, whose sign-in it offers.
    std::unique_ptr<im::ImWindow> imWindowObject;
    // One popup per ringing invitation, when messaging is on; taken down after the messaging window.
    std::unique_ptr<video_call::IncomingCallsPresenter> incomingCalls;
    std::unique_ptr<presentation::PresentationManager> presentationControl;
    std::unique_ptr<desktop::drawing::Manager> desktopDrawingObject;
    // The full-screen output window, made hidden and taken down before the engine it reads.
    std::unique_ptr<FullscreenBroadcastDialog> fullscreenDialog;
    std::unique_ptr<shortcuts::controllers::Core> hotkeyController;
    std::unique_ptr<common::theme::ThemeManager> themeManagerObject;
    // One for every snapshot of the run: a shutter that sounds while the next snapshot comes is started again, and
    // the sound plays out after the animation that asked for it has gone.
    std::unique_ptr<video::ShutterSoundPlayer> shutterPlayer;
    // The prompt for an account: made last, taken down before the windows and the facades it uses.
    std::unique_ptr<LoginManager> loginManager;
    // What the windows are handed of the objects above.
    Services services;

    bool animationManagerMade = false;
    bool iconCacheMade = false;
    bool glMade = false;
};

void AssemblyImpl::build()
{
    // The mode the whole build runs in (the window is hidden when it is made), the shortcut manager with the two
    // hotkeys, and the pointer every widget reaches the application through: from here on ui::app() answers.
    mode = Application::HideMainWindowAndNotifications;
    shortcutManagerObject = std::make_unique<shortcuts::AppShortcutManager>();
    services.shortcuts = shortcutManagerObject.get();
    shortcutManager = shortcutManagerObject.get();
    showHideHotkey.emplace(shortcutManagerObject.get(), shortcuts::AppShortcut::show_hide_vezmora, 0);
    muteUnmuteHotkey.emplace(shortcutManagerObject.get(), shortcuts::AppShortcut::mute_unmute_global_sound, 0);
    setApplicationInstance(application);

    ::core::data_storing::import::performRequiredImports();

    // The engine root and its facades do not exist yet: the first texts are translated by the stored choice.
    loadLanguage(::core::misc::language::typeToInt(::core::settings::globalSettings()->general()->languageType()));

    initializeProgramFonts();
    registerFonts(applicationFontFiles());
    QFont font(QStringLiteral("Roboto"), 10);
    font.setKerning(false);
    QApplication::setFont(font);

    // The theme manager comes before every other interface object, as soon as the fonts its themes name exist:
    // anything that asks for a resource icon needs the current theme, and the engine's own start (the warning
    // below, the services' first notices) may ask for one.
    themeManagerObject = std::make_unique<common::theme::ThemeManager>();
    themeManager = themeManagerObject.get();

    {
        common::UserAppDataInitializer initializer;
        if (initializer.needCopyFromCommon())
            initializer.copyFromCommonData();
    }

    helpers::animation::initializeAnimationManager();
    animationManagerMade = true;
    common::initSvgIconRendererChacher();
    iconCacheMade = true;
    ::core::gl::initialize();
    glMade = true;

    // From here on every engine service exists and the video thread runs.
    coreRoot = std::make_unique<::core::Core>();
    facades = std::make_unique<::core::facade::Facades>(*coreRoot);
    engine = facades.get();

    if (!::core::feature::manager()->isErrorsNotificationDisabled() && !engine->audio().isDriverAvailable()) {
        QMessageBox box(QMessageBox::Warning, QString(),
                        QCoreApplication::translate("Mix", "Vezmora Virtual Microphone is not available. Please "
                                                           "reboot the system. Try re-installing if reboot won't "
                                                           "help."),
                        QMessageBox::Ok);
        box.setWindowIcon(QIcon(::core::feature::manager()->uiFeatureManager()->applicationIconPath()));
        box.exec();
    }

    notificationManagerObject = std::make_unique<platform::NotificationManager>();
    notifications = notificationManagerObject.get();

    // The messaging window, made on first need; a click on a notification opens the contact's chat in it.
    if (misc::isIMFeatureEnabled()) {
        imWindowObject = std::make_unique<im::ImWindow>(engine, [this] { offerSignIn(); });
        imWindow = imWindowObject.get();
        imPopupPresenterObject = std::make_unique<im::ImPopupNotificationPresenter>(
            &engine->messaging(), notifications,
            [this]() -> QWidget* { return imWindowObject ? imWindowObject->widget() : nullptr; });
        imPopupPresenter = imPopupPresenterObject.get();
        connect(imPopupPresenterObject.get(), &im::ImPopupNotificationPresenter::requiredContact, imWindowObject.get(),
                &im::ImWindow::passToChat);
        imTaskbarPresenterObject = std::make_unique<im::ImTaskbarNotificationPresenter>(&engine->messaging());
        incomingCalls = std::make_unique<video_call::IncomingCallsPresenter>(&engine->calls(), [this] {
            if (mainWindow)
                mainWindow->bringToFront();
        });
    }

    // Loaded before the main window, which pins the default fonts on the first start: what it read stays this run's
    // first-start answer for the default project below.
    settings::initializeUISettings();
    interfaceSettings = settings::uiSettings();
    shutterPlayer = std::make_unique<video::ShutterSoundPlayer>();

    services.application = application;
    services.settings = interfaceSettings;
    services.shutter = shutterPlayer.get();
    services.hiddenFeatures = application->hiddenFeatures();
    // Only the small controller: its windows are built when Overlay Mode is first used.
    videoOverlayObject = std::make_unique<dialogs::video_overlay::Overlay>(engine, services);
    videoOverlay = videoOverlayObject.get();
    coachPopupManagerObject =
        std::make_unique<coach_popups::CoachPopupManager>(interfaceSettings->mainWidgetSettings());
    coachPopups = coachPopupManagerObject.get();
    effectStoreObject = std::make_unique<dialogs::effects::EffectStoreDialog>(&engine->effects());
    effectStore = effectStoreObject.get();
    mainWindow = std::make_unique<main::MainWindow>(engine, services);
    window = mainWindow.get();
    mainWindow->hide();

    // Each matting engine that could not be made is reported over the main window.
    engineErrorShower = std::make_unique<tools::virtual_background::EngineInitializationErrorShower>();
    tools::virtual_background::connectEngineInitializationErrorShower(engineErrorShower.get(), &engine->keying());
    exportManagerObject = std::make_unique<project::ExportManager>(engine);
    exportManager = exportManagerObject.get();
    importManagerObject = std::make_unique<project::ImportManager>(engine, exportManagerObject.get());
    importManager = importManagerObject.get();

    presentationControl = std::make_unique<presentation::PresentationManager>(engine, services.shortcuts);
    presentationManager = presentationControl.get();

    hotkeyController = std::make_unique<shortcuts::controllers::Core>(engine, services.shortcuts);

    connectUpdateChecker();
    connect(&engine->service(), &::core::facade::Service::htmlNotification, this, &AssemblyImpl::onHtmlNotification);

    // Desktop drawing lasts for the whole run: its drawings are kept while it is off.
    desktopDrawingObject = std::make_unique<desktop::drawing::Manager>(&engine->objects());
    desktopDrawing = desktopDrawingObject.get();
    // An accepted invitation selects the caller in the messaging window; a call that connects brings the main window
    // and then the messaging window to the front.
    connect(&engine->calls(), &::core::facade::Calls::incomingCallAccepted, this, &AssemblyImpl::onCallAccepted,
            Qt::QueuedConnection);
    connect(&engine->calls(), &::core::facade::Calls::callConnected, this, &AssemblyImpl::onCallConnected,
            Qt::QueuedConnection);
    fullscreenDialog = std::make_unique<FullscreenBroadcastDialog>(&engine->outputs());

    connect(coreRoot->broadcaster(), &::core::media::rtmp::BroadcastManager::error, this,
            &AssemblyImpl::onBroadcastFailed);
    connect(coreRoot->broadcaster(), &::core::media::rtmp::BroadcastManager::streamError, this,
            &AssemblyImpl::onStreamFailed);

    metricsCollector = std::make_unique<::core::metrics::Collector>(coreRoot.get());
    virtualBackgroundMetrics = std::make_unique<::core::metrics::VirtualBackgroundMetrics>(coreRoot.get());

    connect(&*showHideHotkey, &shortcuts::Shortcut::triggered, this, &AssemblyImpl::showOrHideWindow);
    connect(&*muteUnmuteHotkey, &shortcuts::Shortcut::triggered, this, &AssemblyImpl::muteUnmuteGlobalSound);

    connect(&engine->settings(), &::core::facade::Settings::languageChanged, this, &AssemblyImpl::loadLanguage);
    connect(&engine->audio(), &::core::facade::Audio::playbackStoppedUnexpectedly, this,
            &AssemblyImpl::onAudioOutputUnexpectedStopped);

    // Hidden: nothing in the program shows it.
    toolsWindow = std::make_unique<dialogs::overlay::Tools>(engine);
    tools = toolsWindow.get();
    connect(toolsWindow.get(), &dialogs::overlay::Tools::settingsRequested, this, [this] {
        if (!mainWindow)
            return;
        mainWindow->bringToFront();
        mainWindow->showSettingsDialog();
    });
    // Asks for an account two seconds from now, while a web site is set; taken down before the window it asks
    // through.
    loginManager = std::make_unique<LoginManager>(&engine->service(), mainWindow.get(),
                                                  ::core::feature::manager()->loginIsMandatory());

    connect(coreRoot.get(), &::core::Core::showOrHideUi, this, &AssemblyImpl::showOrHideWindow, Qt::QueuedConnection);
    connect(coreRoot.get(), &::core::Core::exitApplication, this, &AssemblyImpl::onExit, Qt::QueuedConnection);

    if (interfaceSettings->isFirstStart())
        QTimer::singleShot(0, this, [this] { importDefaultProject(); });
}

void AssemblyImpl::teardown()
{
    loginManager.reset();
    // The hotkey controller goes first.
    hotkeyController.reset();
    // Overlay Mode's windows before the main window, which they bring to the front.
    videoOverlay = nullptr;
    videoOverlayObject.reset();
    // The drawing windows, which stand apart from the main window, before it.
    desktopDrawing = nullptr;
    desktopDrawingObject.reset();
    fullscreenDialog.reset();
    tools = nullptr;
    toolsWindow.reset();

    // The top-level windows, before the engine they show, the package managers with them in reverse order, and the
    // hints after the widgets they point at.
    mainMenuController.reset();
    importManager = nullptr;
    importManagerObject.reset();
    exportManager = nullptr;
    exportManagerObject.reset();
    window = nullptr;
    mainWindow.reset();
    // Its window saves its geometry as it goes; the notifications find no window from here on.
    imWindow = nullptr;
    imWindowObject.reset();
    incomingCalls.reset();
    effectStore = nullptr;
    effectStoreObject.reset();
    coachPopups = nullptr;
    coachPopupManagerObject.reset();
    // After every window whose snapshots play on it; its thread ends here.
    services.shutter = nullptr;
    shutterPlayer.reset();
    // Once nothing that uses them is left; what was not saved at once reaches the store here.
    services.settings = nullptr;
    if (interfaceSettings) {
        interfaceSettings = nullptr;
        settings::deinitializeUISettings();
    }
    imTaskbarPresenterObject.reset();
    imPopupPresenter = nullptr;
    imPopupPresenterObject.reset();
    notifications = nullptr;
    notificationManagerObject.reset();

    // The metrics read the engine root as they go (the collector stores the running time through the engine's
    // settings store, which the root takes down), so they go while it still exists.
    virtualBackgroundMetrics.reset();
    metricsCollector.reset();

    engine = nullptr;
    facades.reset();
    coreRoot.reset();

    if (glMade)
        ::core::gl::deinitialize();
    if (iconCacheMade)
        common::deinitSvgIconRendererChacher();
    if (animationManagerMade)
        helpers::animation::deinitializeAnimationManager();
    glMade = iconCacheMade = animationManagerMade = false;

    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
        translator = nullptr;
    }
    if (app() == application)
        setApplicationInstance(nullptr);

    themeManager = nullptr;
    themeManagerObject.reset();
    presentationManager = nullptr;
    presentationControl.reset();
    muteUnmuteHotkey.reset();
    showHideHotkey.reset();

    services.shortcuts = nullptr;
    shortcutManager = nullptr;
    shortcutManagerObject.reset();
}

void AssemblyImpl::setMode(Application::Mode value)
{
    mode = value;
    if (!mainWindow)
        return;
    if (value == Application::ShowMainWindow)
        mainWindow->show();
    else
        mainWindow->hide();
}

main::MainMenuController* AssemblyImpl::mainMenu()
{
    if (!mainMenuController)
        mainMenuController =
            std::make_unique<main::MainMenuController>(application, interfaceSettings, shortcutManagerObject.get());
    return mainMenuController.get();
}

void AssemblyImpl::loadLanguage(int language)
{
    if (!translator) {
        translator = new QTranslator;
        QCoreApplication::installTranslator(translator);
    }
    ::core::misc::language::Type const type = ::core::misc::language::intToType(language);
    QString const path = ::core::misc::language::filePath(type);
    // English has no file: the texts are the source texts.
    if (!translator->load(path) && !::core::misc::language::fileName(type).isEmpty())
        VZ_LOG(P7::Warning, vz::log::Channel::App) << "The translation '" << path << "' cannot be loaded";
    // Qt's own announcement, posted: the application hands it to every window, each window to its children. The
    // one a reload of the installed translator posts itself is merged with it while both wait.
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::LanguageChange));
}

void AssemblyImpl::connectUpdateChecker()
{
    connect(&engine->service(), &::core::facade::Service::newVersionAvailable, this,
            &AssemblyImpl::onNewVersionAvailable);
}

void AssemblyImpl::onNewVersionAvailable(QString const& version)
{
    // No second dialog while this one is open: the checker's signals do not reach us meanwhile.
    disconnect(&engine->service(), &::core::facade::Service::newVersionAvailable, this, nullptr);
    if (dialogs::misc::showNewVersionDialog(version, false)) {
        ::core::misc::utm::Term const term(::core::misc::utm::TermId::DownloadUpdate);
        QDesktopServices::openUrl(QUrl(::core::misc::urls::downloadVezmora(term), QUrl::TolerantMode));
    }
    // The engine may have gone while the dialog was open (the program was asked to quit).
    if (engine)
        connectUpdateChecker();
}

void AssemblyImpl::onHtmlNotification(QString const& url, QByteArray const& data, QSize const& requested)
{
    if (mode == Application::HideMainWindowAndNotifications)
        return;
    if (::core::feature::manager()->uiFeatureManager()->hiddenFeatures()->hideHtmlNotificationOption())
        return;
    if (!engine->settings().htmlNotificationsEnabled())
        return;
    int const defaultWidth = DPIX(640);
    int const defaultHeight = DPIY(480);
    QSize size(defaultWidth, defaultHeight);
    if (requested.width() > 0 && requested.height() > 0)
        size = QSize(std::min<int>(DPIX(requested.width()), defaultWidth),
                     std::min<int>(DPIY(requested.height()), defaultHeight));
    // It deletes itself once it has closed or failed to load.
    auto* const dialog = new dialogs::HtmlNotificationDialog;
    dialog->setFixedSize(size);
    dialog->loadUrl(url, data);
}

void AssemblyImpl::onBroadcastFailed()
{
    dialogs::showWarningDialog(
        QCoreApplication::translate("Mix", "An error occurred.\nPlease check your settings and try again."));
}

void AssemblyImpl::onStreamFailed(::core::media::rtmp::ServerInfo const& server)
{
    QString const text = QCoreApplication::translate(
        "Mix", "Unable to start broadcasting to [server].\nPlease check your settings and try again.");
    dialogs::showWarningDialog(withServerName(text, server.name));
}

void AssemblyImpl::onAudioOutputUnexpectedStopped()
{
    dialogs::showWarningDialog(QCoreApplication::translate(
        "AudioPlaybackDevice", "Audio playback device is busy.\nPlease close any applications that may be using "
                               "this device and relaunch Vezmora."));
}

void AssemblyImpl::showOrHideWindow()
{
    // One toggle for the hotkey and the remote-control request: a window the user sees goes away, one that is
    // hidden or minimised comes to the front.
    if (!mainWindow)
        return;
    if (mainWindow->isVisible() && !mainWindow->isMinimized())
        mainWindow->hide();
    else
        mainWindow->bringToFront();
}

void AssemblyImpl::muteUnmuteGlobalSound()
{
    ::core::facade::Audio& audio = engine->audio();
    audio.setMixMuted(!audio.isMixMuted());
}

void AssemblyImpl::onExit()
{
    QCoreApplication::exit(0);
}

void AssemblyImpl::importDefaultProject()
{
    QString const path = ::core::misc::defaultTemplateNewProjectFilePath();
    if (path.isEmpty() || !importManagerObject)
        return;
    importManagerObject->importProject(path, true);
}

void AssemblyImpl::offerSignIn()
{
    if (!mainWindow)
        return;
    mainWindow->showLoginDialog(false, false);
}

void AssemblyImpl::onCallAccepted(std::shared_ptr<::core::im::Contact> const& contact)
{
    if (contact && imWindowObject)
        imWindowObject->selectContact(contact);
}

void AssemblyImpl::onCallConnected()
{
    if (mainWindow)
        mainWindow->bringToFront();
    if (imWindowObject)
        imWindowObject->show();
}

void AssemblyImpl::filterEvent(QObject*, QEvent* event)
{
    if (event->type() != QEvent::FileOpen)
        return;
    QString const path = static_cast<QFileOpenEvent*>(event)->file();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        VZ_LOG(P7::Info, vz::log::Channel::App) << "An opened file that does not exist is ignored: '" << path << "'";
        return;
    }
    if (::core::misc::isEffect(path)) {
        if (engine)
            engine->effects().addEffect(path);
    } else if (::core::misc::isEffectPack(path)) {
        if (engine)
            engine->effects().addEffectPack(path);
    } else if (::core::misc::isVideoPreset(path) || ::core::misc::isProject(path)) {
        // From the event loop: the import shows modal dialogs, which an event filter must not run.
        bool const project = ::core::misc::isProject(path);
        QTimer::singleShot(0, this, [this, path, project] {
            if (!importManagerObject)
                return;
            if (project)
                importManagerObject->importProject(path, false);
            else
                importManagerObject->importPreset(path, project::ImportManager::storedSlot);
        });
    } else {
        VZ_LOG(P7::Info, vz::log::Channel::App) << "An opened file of no known kind is ignored: '" << path << "'";
    }
}

} // namespace

Application::Application(WholeProgram) : d(std::make_unique<AssemblyImpl>(this))
{
    try {
        d->build();
    } catch (...) {
        // What was made is taken down again, in order; the caller learns why.
        d->teardown();
        d.reset();
        if (app() == this)
            setApplicationInstance(nullptr);
        throw;
    }
}

} // namespace ui
