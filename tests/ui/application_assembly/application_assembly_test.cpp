#include "core/core/core.h"
#include "core/facade/calls.h"
#include "core/facade/facades.h"
#include "core/facade/projects.h"
#include "core/facade/scenes.h"
#include "core/media/rtmp/broadcast_manager.h"
#include "core/virtual_device/virtual_device.h"
#include "libcore/audio/i_core.h"
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/im/contact.h"
#include "libcore/misc/language/language.h"
#include "libcore/misc/update_checker.h"
#include "libcore/network/web/notification/client.h"
#include "libcore/settings/audio.h"
#include "libcore/settings/general.h"
#include "libcore/settings/rtmp_server_info.h"
#include "libcore/settings/settings.h"
#include "libcore/video/effects/explorer.h"
#include "libcore/video/gl/context_registry.h"
#include "tests/libcore/video/effects/explorer/explorer_fixture.h"
#include "tests/support/eventually.h"
#include "tests/support/fake_browser.h"
#include "tests/support/pictures.h"
#include "tests/support/program_start.h"
#include "tests/support/pulse_stack.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/support/translation_file.h"
#include "tests/support/web_api_server.h"
#include "tests/ui/application_assembly/assembly_fixture.h"
#include "tests/ui/language_change.h"
#include "tests/ui/legibility.h"
#include "ui/application_p.h"
#include "ui/common/source_menu/source_menu.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/desktop/drawing/manager.h"
#include "ui/desktop/drawing/tool_bar.h"
#include "ui/dialogs/effects/effect_store_dialog.h"
#include "ui/dialogs/html_notification/html_notification_dialog.h"
#include "ui/dialogs/login/login_dialog.h"
#include "ui/dialogs/overlay/tools.h"
#include "ui/dialogs/sign_up/dialog.h"
#include "ui/dialogs/video_overlay/overlay.h"
#include "ui/fullscreen_broadcast_dialog.h"
#include "ui/helpers/animation/animation_manager.h"
#include "ui/helpers/im_feature.h"
#include "ui/helpers/language_change_watch.h"
#include "ui/im/im_window.h"
#include "ui/im/notifications/im_popup_notification_presenter.h"
#include "ui/main/main_widget.h"
#include "ui/main/main_window.h"
#include "ui/settings/settings.h"
#include "ui/shortcuts/shortcut.h"
#include "ui/video/fullscreen_button.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileOpenEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMenu>
#include <QResource>
#include <QSet>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

VZ_TEST_MAIN(whole_program)
{
    return test_support::runAsTheProgramStarts(argc, argv);
}

namespace {

using assembly_test::AssemblyTest;
using assembly_test::SeenDialog;

// Reads and writes the values of one store object directly, as a run before this one would have left them.
class RawObject : public core::AppSettingsObject
{
public:
    explicit RawObject(int id) { setID(id); }
    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return true; }
};

// Calls the function for every event the application delivers while it is installed.
class EventSpy : public QObject
{
public:
    explicit EventSpy(std::function<void(QEvent*)> look) : look(std::move(look)) { qApp->installEventFilter(this); }
    ~EventSpy() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        look(event);
        return false;
    }

private:
    std::function<void(QEvent*)> look;
};

void sendFileOpen(QString const& path)
{
    QFileOpenEvent event(path);
    QCoreApplication::sendEvent(qApp, &event);
}

// --- Build and teardown ----------------------------------------------------------------------------------------

using ApplicationAssemblyOrder = AssemblyTest;

TEST_F(ApplicationAssemblyOrder, AppIsTheApplicationWhileTheEngineRootIsBuiltAndNullOutsideTheProgram)
{
    EXPECT_EQ(ui::app(), nullptr);

    // The engine root's construction is the time after its singletons came up and before the application holds it.
    int duringEngine = 0;
    bool sawApplication = true, sawWindow = false, sawTheme = true, sawGl = true, sawAnimations = true;
    ui::Application* expected = nullptr;
    EventSpy const spy([&](QEvent*) {
        ui::Application* const current = ui::app();
        if (!current || current->core() || !core::video::effects::Explorer::isInitialized())
            return;
        ++duringEngine;
        expected = current;
        sawWindow = sawWindow || current->window() != nullptr;
        sawTheme = sawTheme && current->themeManager() != nullptr;
        sawGl = sawGl && core::gl::isInitialized();
        sawAnimations = sawAnimations && ui::helpers::animation::AnimationManager::instance() != nullptr;
    });
    build(false);
    sawApplication = expected == application.get();

    ASSERT_GT(duringEngine, 0) << "no event was delivered while the engine root was built";
    EXPECT_TRUE(sawApplication);
    EXPECT_FALSE(sawWindow) << "the main window existed before the engine root";
    EXPECT_TRUE(sawTheme) << "the theme manager comes before the engine root";
    EXPECT_TRUE(sawGl);
    EXPECT_TRUE(sawAnimations);

    EXPECT_EQ(ui::app(), application.get());
    application.reset();
    EXPECT_EQ(ui::app(), nullptr);
}

TEST_F(ApplicationAssemblyOrder, BuildsTheWindowHiddenAndTheObjectsItHoldsThenShowsAndHidesItByMode)
{
    build(false);
    ui::main::MainWindow* const window = application->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ui::main::mainWindow(), window);
    EXPECT_EQ(application->getMode(), ui::Application::HideMainWindowAndNotifications);
    EXPECT_FALSE(window->isVisible());
    ASSERT_NE(application->core(), nullptr);
    EXPECT_NE(application->themeManager(), nullptr);
    EXPECT_NE(application->notificationManager(), nullptr);
    EXPECT_NE(application->presentationManager(), nullptr);
    EXPECT_NE(application->hiddenFeatures(), nullptr);
    EXPECT_NE(application->shortcutManager(), nullptr);
    EXPECT_NE(application->coachPopupManager(), nullptr) << "made before the window, whose widgets register with it";

    EXPECT_NE(application->exportManager(), nullptr);
    EXPECT_NE(application->importManager(), nullptr);

    // Made on the first call, then the same one.
    ui::main::MainMenuController* const menu = application->mainMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(application->mainMenu(), menu);

    // The effect store is made at start-up; its window only by the first load.
    ASSERT_NE(application->effectStoreDialog(), nullptr);
    EXPECT_EQ(application->effectStoreDialog()->window(), nullptr);

    // Overlay Mode is there from the start; its windows only once it is first used.
    ASSERT_NE(application->videoOverlay(), nullptr);
    EXPECT_TRUE(application->videoOverlay()->isHidden());
    EXPECT_EQ(application->videoOverlay()->stripWindow(), nullptr);

    // The parts that come later answer null, so that their entries can be shown disabled.
    ASSERT_NE(application->overlay(), nullptr) << "the tools window is made at start-up";
    EXPECT_TRUE(application->overlay()->isHidden()) << "and nothing shows it";
    EXPECT_EQ(application->imWindow() != nullptr, ui::misc::isIMFeatureEnabled()) << "the messaging window too";
    if (application->imWindow())
        EXPECT_EQ(application->imWindow()->widget(), nullptr) << "its window is made on first need";
    EXPECT_EQ(application->imPopupNotificationPresenter() != nullptr, ui::misc::isIMFeatureEnabled())
        << "the message notifications come with messaging";
    ASSERT_NE(application->desktopDrawingManager(), nullptr) << "desktop drawing comes with the program";
    EXPECT_EQ(application->desktopDrawingManager()->state(), 0) << "and starts only when asked";

    application->setMode(ui::Application::ShowMainWindow);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(application->core()->engine()->isMainWindowVisible()) << "the window reports its showing to the engine";
    application->setMode(ui::Application::HideMainWindow);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(application->getMode(), ui::Application::HideMainWindow);
}

TEST_F(ApplicationAssemblyOrder, TearsTheEngineAndTheWindowDownBeforeTheTranslatorAndClearsAppLast)
{
    build();
    ui::Application* const built = application.get();

    // Removing the translator tells the application that the language changed: by then the window and the engine
    // with its OpenGL registry are gone, while ui::app() still answers.
    int languageChanges = 0;
    bool engineGone = false, windowGone = false, glGone = false, appKept = false;
    EventSpy const spy([&](QEvent* event) {
        if (event->type() != QEvent::LanguageChange || ++languageChanges > 1)
            return;
        engineGone = !core::video::effects::Explorer::isInitialized();
        windowGone = ui::main::mainWindow() == nullptr;
        glGone = !core::gl::isInitialized();
        appKept = ui::app() == built;
    });
    application.reset();

    ASSERT_GT(languageChanges, 0) << "the translator was not removed";
    EXPECT_TRUE(engineGone);
    EXPECT_TRUE(windowGone);
    EXPECT_TRUE(glGone);
    EXPECT_TRUE(appKept) << "ui::app() is cleared only after the translator";
    EXPECT_EQ(ui::app(), nullptr);
    EXPECT_EQ(ui::helpers::animation::AnimationManager::instance(), nullptr);
}

TEST_F(ApplicationAssemblyOrder, WarnsOfAMissingVirtualMicrophoneBeforeTheWindowExists)
{
    build();
    std::vector<SeenDialog> const boxes = answerer.ofKind(QStringLiteral("message box"));
    // Without a sound session for the virtual microphone, as in a test's own home, the driver is missing.
    bool const available = application->core()->engine()->audioCore()->isDriverAvailable();
    ASSERT_EQ(boxes.size(), available ? 0u : 1u);
    if (available)
        return;
    EXPECT_EQ(boxes[0].text, QStringLiteral("Vezmora Virtual Microphone is not available. Please reboot the system. "
                                            "Try re-installing if reboot won't help."));
    EXPECT_FALSE(boxes[0].windowExisted) << "the warning comes before the main window";
}

// What the interface's settings hold unsaved reaches the store when the program goes. The store is left as a first
// start with every default font pinned already, so that the window's start saves nothing itself: only the save at
// teardown stores that the first start is over.
// The way into drawing from the source menu: its "Draw on desktop" entry starts the program's drawing manager.
TEST_F(ApplicationAssemblyOrder, TheSourceMenusDrawOnDesktopEntryStartsDrawing)
{
    build(false);
    ui::desktop::drawing::Manager* const drawing = application->desktopDrawingManager();
    ASSERT_NE(drawing, nullptr);
    ui::Services services;
    services.application = application.get();
    ui::common::SourceMenu menu(nullptr, false, false, false, {}, QVariant(), services, nullptr);
    QAction* draw = nullptr;
    for (QAction* const group : static_cast<QMenu*>(menu.qMenu())->actions())
        if (group->text() == QStringLiteral("Desktop") && group->menu())
            for (QAction* const entry : group->menu()->actions())
                if (entry->text() == QStringLiteral("Draw on desktop"))
                    draw = entry;
    ASSERT_NE(draw, nullptr);
    ASSERT_TRUE(draw->isEnabled());

    QSignalSpy states(drawing, &ui::desktop::drawing::Manager::stateChanged);
    draw->trigger();
    EXPECT_EQ(drawing->state(), 2);
    EXPECT_EQ(states.count(), 1);
    ASSERT_NE(drawing->toolBar(), nullptr);
    EXPECT_TRUE(drawing->toolBar()->isVisible());
    drawing->deactivateDrawing();
    EXPECT_EQ(drawing->state(), 0);
}

// The live view's full-screen button asks the application, which opens the window it made at start-up; a second
// request opens no second window.
TEST_F(ApplicationAssemblyOrder, TheFullScreenRequestOpensTheOneFullScreenWindow)
{
    build(false);
    auto const fullScreenWindows = [] {
        std::vector<ui::FullscreenBroadcastDialog*> found;
        for (QWidget* const widget : QApplication::topLevelWidgets())
            if (auto* const dialog = qobject_cast<ui::FullscreenBroadcastDialog*>(widget))
                found.push_back(dialog);
        return found;
    };
    ASSERT_EQ(fullScreenWindows().size(), 1u);
    EXPECT_FALSE(fullScreenWindows().front()->isVisible());
    // The live view's full-screen button, as the user presses it.
    ui::video::FullscreenButton* button = nullptr;
    for (QWidget* const widget : application->window()->windowWidget()->findChildren<QWidget*>())
        if (auto* const found = dynamic_cast<ui::video::FullscreenButton*>(widget); found && !button)
            button = found;
    ASSERT_NE(button, nullptr) << "the live view has a full-screen button";
    emit button->clicked(Qt::NoModifier);
    EXPECT_TRUE(fullScreenWindows().front()->isVisible());
    fullScreenWindows().front()->close();
    application->showFullscreenDialog();
    EXPECT_TRUE(fullScreenWindows().front()->isVisible());
    EXPECT_EQ(fullScreenWindows().front()->windowTitle(), QStringLiteral("Full Screen Broadcast"));
    EXPECT_TRUE(application->core()->engine()->virtualDevice()->isFullScreenBroadcast());
    application->showFullscreenDialog();
    EXPECT_EQ(fullScreenWindows().size(), 1u);
    fullScreenWindows().front()->close();
    EXPECT_FALSE(application->core()->engine()->virtualDevice()->isFullScreenBroadcast());
}

// Signed out, as a first start is: the messaging window follows the notifications and the calls, and the menu entry
// offers the sign-in instead of showing it.
TEST_F(ApplicationAssemblyOrder, TheMessagingWindowFollowsNotificationsCallsAndTheMenu)
{
    if (!ui::misc::isIMFeatureEnabled())
        GTEST_SKIP() << "messaging is off in this build";
    build(false);
    ui::im::ImWindow* const messagingWindow = application->imWindow();
    ASSERT_NE(messagingWindow, nullptr);
    auto const contact = std::make_shared<core::im::Contact>();

    // A click on a message's notification hands its contact to the window, which is made for it; signed out, it
    // stays hidden.
    emit application->imPopupNotificationPresenter()->requiredContact(contact);
    ASSERT_NE(messagingWindow->widget(), nullptr);
    EXPECT_FALSE(messagingWindow->isVisible());

    // The sign-in is offered as the login dialog over the main window, in a modal loop of its own; a timer, which
    // runs inside that loop too, closes any that is shown, as the user would.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* const widget : QApplication::allWidgets()) {
            auto* const dialog = qobject_cast<ui::dialogs::LoginDialog*>(widget);
            if (dialog && dialog->isVisible())
                dialog->reject();
        }
    });
    closer.start(10);

    // An answered invitation selects the caller (queued); a connected call brings the main window to the front and
    // then offers the sign-in the messaging window needs.
    emit application->core()->calls().incomingCallAccepted(contact);
    emit application->core()->calls().callConnected();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return application->window()->isVisible(); }));
    EXPECT_FALSE(messagingWindow->isVisible());

    // Shown through its slot, as the main menu's entry shows it: only to a signed-in user.
    application->window()->hide();
    QMetaObject::invokeMethod(messagingWindow, "show", Qt::DirectConnection);
    EXPECT_FALSE(messagingWindow->isVisible());
    EXPECT_TRUE(application->window()->isVisible()) << "the sign-in is offered in the main window";
}

// With a web site set, the program asks for an account two seconds after start: the sign-up dialog, as no name
// was ever used to sign in. Without one (every other test here) nothing asks.
TEST_F(ApplicationAssemblyOrder, AsksForAnAccountTwoSecondsAfterStartWhileAWebSiteIsSet)
{
    test_support::WebApiServer site;
    QElapsedTimer clock;
    clock.start();
    qint64 seenAt = -1;
    answerer.whileOpen = [&](QWidget* dialog) {
        if (seenAt < 0 && qobject_cast<ui::dialogs::sign_up::Dialog*>(dialog))
            seenAt = clock.elapsed();
    };
    build();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return seenAt >= 0; }, 10000));
    EXPECT_GE(seenAt, 1900);
    EXPECT_EQ(answerer.ofKind(QStringLiteral("ui::dialogs::sign_up::Dialog")).size(), 1u);
}

TEST_F(ApplicationAssemblyOrder, SavesTheInterfaceSettingsWhenItGoes)
{
    int rootId = -1;
    {
        ui::settings::Settings seeded;
        for (QString const& font : ui::main::MainWidget::defaultPinnedFonts())
            seeded.updatePinnedFont(font, true);
        rootId = seeded.ID();
    }
    ASSERT_GE(rootId, 0);
    ASSERT_TRUE(RawObject(rootId).setValue(QStringLiteral("is_first_start"), true));
    ASSERT_TRUE(ui::settings::Settings().isFirstStart());

    build(false);
    application.reset();
    EXPECT_FALSE(ui::settings::Settings().isFirstStart()) << "saved at teardown";
    EXPECT_EQ(ui::settings::Settings().pinnedFonts(), ui::main::MainWidget::defaultPinnedFonts());
}

// A process of its own: identifiers count from the first font this process registers.
using ApplicationFonts = AssemblyTest;

TEST_F(ApplicationFonts, RegistersTheFontsInTheirOrderAndDrawsInRobotoTenPointWithoutKerning)
{
    // Identifiers are handed out in registration order, one per file that could be registered.
    QStringList const files = ui::applicationFontFiles();
    ASSERT_EQ(files.size(), 41);
    EXPECT_EQ(files.first(), QStringLiteral(":/fonts/Roboto/Roboto-Black.ttf"));
    EXPECT_EQ(files[12], QStringLiteral(":/fonts/Roboto_Condensed/RobotoCondensed-Bold.ttf"));
    EXPECT_EQ(files[18], QStringLiteral(":/fonts/Bebas_Neue/BebasNeue-Regular.otf"));
    EXPECT_EQ(files[24], QStringLiteral(":/fonts/Poppins/Poppins-BoldItalic.ttf"));
    EXPECT_EQ(files.last(), QStringLiteral(":/fonts/Sniglet/Sniglet-Regular.ttf"));

    build();
    QStringList present;
    for (QString const& file : files)
        if (QFile::exists(file))
            present << file;
    // fonts-roboto brings every Roboto and Roboto Condensed face of the set, fonts-bebas-neue and fonts-cabinsketch
    // their three; the others are not on Debian.
    EXPECT_EQ(present.size(), 21);
    for (char const* display : {":/fonts/Bebas_Neue/BebasNeue-Regular.otf", ":/fonts/Cabin_Sketch/CabinSketch-Bold.ttf",
                                ":/fonts/Cabin_Sketch/CabinSketch-Regular.ttf"})
        EXPECT_TRUE(present.contains(QLatin1String(display))) << display;
    ASSERT_FALSE(present.isEmpty());
    // Every present file got an identifier, in the order of the list; the missing ones got none.
    for (int id = 0; id < present.size(); ++id) {
        QStringList const families = QFontDatabase::applicationFontFamilies(id);
        ASSERT_FALSE(families.isEmpty()) << "font " << id << " (" << present[id].toStdString() << ")";
        QString const expectedFamily = present[id].contains(QStringLiteral("Condensed"))
                                           ? QStringLiteral("Roboto Condensed")
                                           : QStringLiteral("Roboto");
        if (present[id].contains(QStringLiteral("Roboto")))
            EXPECT_EQ(families.first(), expectedFamily) << present[id].toStdString();
        // The pinned display families under the names the font list shows.
        if (present[id].endsWith(QStringLiteral("BebasNeue-Regular.otf")))
            EXPECT_EQ(families.first(), QStringLiteral("Bebas Neue"));
        if (present[id].endsWith(QStringLiteral("CabinSketch-Regular.ttf")))
            EXPECT_EQ(families.first(), QStringLiteral("Cabin Sketch"));
    }
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(present.size()).isEmpty());

    QFont const font = QApplication::font();
    EXPECT_EQ(font.family(), QStringLiteral("Roboto"));
    EXPECT_EQ(font.pointSize(), 10);
    EXPECT_FALSE(font.kerning());
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Roboto"));
}

// --- Notices -------------------------------------------------------------------------------------------------

using ApplicationNotices = AssemblyTest;

TEST_F(ApplicationNotices, ANewVersionOpensOneDialogAtATimeAndItsDownloadReachesTheBrowser)
{
    test_support::FakeBrowser const browser;
    build();
    core::misc::UpdateChecker* const checker = application->core()->engine()->updateChecker();
    auto const versionDialogs = [&] {
        int count = 0;
        for (SeenDialog const& dialog : answerer.ofKind(QStringLiteral("standard")))
            count += dialog.text.startsWith(QStringLiteral("Current version")) ? 1 : 0;
        return count;
    };

    // A second notice while the dialog is open opens nothing.
    int nestedNotices = 0;
    answerer.whileOpen = [&](QWidget*) {
        if (nestedNotices++ == 0)
            emit checker->newVersionAvailable(QStringLiteral("99.1"));
    };
    emit checker->newVersionAvailable(QStringLiteral("99.0"));
    EXPECT_EQ(versionDialogs(), 1);
    EXPECT_TRUE(browser.opened().isEmpty()) << "the dialog was declined";

    // Afterwards the next notice opens a dialog again; taking the download opens the download page.
    answerer.whileOpen = nullptr;
    answerer.acceptDialogs = true;
    emit checker->newVersionAvailable(QStringLiteral("99.2"));
    EXPECT_EQ(versionDialogs(), 2);
    ASSERT_TRUE(test_support::eventually([&] { return !browser.opened().isEmpty(); }, 5000));
    EXPECT_TRUE(browser.opened().first().contains(QStringLiteral("download_update")))
        << browser.opened().first().toStdString();
}

// The notification dialogs that exist now and were not in the set.
QList<ui::dialogs::HtmlNotificationDialog*> newNotifications(QSet<QWidget*>& known)
{
    QList<ui::dialogs::HtmlNotificationDialog*> found;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* const dialog = qobject_cast<ui::dialogs::HtmlNotificationDialog*>(widget))
            if (!known.contains(widget)) {
                known.insert(widget);
                found << dialog;
            }
    return found;
}

TEST_F(ApplicationNotices, AnHtmlNotificationOpensAtItsSizeLimitedTo640By480Units)
{
    build();
    core::network::web::notification::Client* const client = application->core()->engine()->notificationClient();
    application->core()->engine()->settings()->general()->enableHtmlNotifications(true);
    QSet<QWidget*> known;
    newNotifications(known);

    // At 72 DPI a unit is a pixel.
    struct Case
    {
        QSize requested;
        QSize opened;
    };
    for (Case const& c : {Case{{2000, 2000}, {640, 480}}, Case{{0, 300}, {640, 480}}, Case{{300, 0}, {640, 480}},
                          Case{{-20, 100}, {640, 480}}, Case{{300, 200}, {300, 200}}, Case{{700, 100}, {640, 100}},
                          Case{{100, 900}, {100, 480}}, Case{{640, 480}, {640, 480}}}) {
        emit client->htmlNotification(QStringLiteral("http://127.0.0.1:9/notice.html"), QByteArray("{}"), c.requested);
        QList<ui::dialogs::HtmlNotificationDialog*> const opened = newNotifications(known);
        ASSERT_EQ(opened.size(), 1) << c.requested.width() << "x" << c.requested.height();
        EXPECT_EQ(opened[0]->minimumSize(), c.opened) << c.requested.width() << "x" << c.requested.height();
        EXPECT_EQ(opened[0]->maximumSize(), c.opened) << c.requested.width() << "x" << c.requested.height();
    }

    // Switched off by the user, or the program in its quiet mode: nothing opens.
    application->core()->engine()->settings()->general()->enableHtmlNotifications(false);
    emit client->htmlNotification(QStringLiteral("http://127.0.0.1:9/a.html"), QByteArray(), QSize(100, 100));
    EXPECT_TRUE(newNotifications(known).isEmpty());
    application->core()->engine()->settings()->general()->enableHtmlNotifications(true);
    application->setMode(ui::Application::HideMainWindowAndNotifications);
    emit client->htmlNotification(QStringLiteral("http://127.0.0.1:9/b.html"), QByteArray(), QSize(100, 100));
    EXPECT_TRUE(newNotifications(known).isEmpty());
    application->setMode(ui::Application::HideMainWindow);
    emit client->htmlNotification(QStringLiteral("http://127.0.0.1:9/c.html"), QByteArray(), QSize(100, 100));
    EXPECT_EQ(newNotifications(known).size(), 1) << "mode 1 hides the window but lets notifications through";
}

TEST_F(ApplicationNotices, BroadcastFailuresAreWarnedOfWithTheServersName)
{
    build();
    core::media::rtmp::BroadcastManager* const broadcaster = application->core()->engine()->broadcaster();

    emit broadcaster->error();
    // A name with what a replacement pattern would read as references is shown as written.
    core::media::rtmp::ServerInfo const server(QStringLiteral("uid-1"), QStringLiteral("Studio \\1 & $0 [B]"),
                                               QStringLiteral("rtmp://127.0.0.1/live"), QStringLiteral("key"), false,
                                               QString(), QString());
    emit broadcaster->streamError(server);

    std::vector<SeenDialog> const warnings = answerer.ofKind(QStringLiteral("standard"));
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].text, QStringLiteral("An error occurred.\nPlease check your settings and try again."));
    EXPECT_EQ(warnings[1].text, QStringLiteral("Unable to start broadcasting to Studio \\1 & $0 [B].\nPlease check "
                                               "your settings and try again."));

    // How the warning looks over the window, in both themes.
    for (test_support::StandardThemeCase const& theme : test_support::standardThemes()) {
        application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
        answerer.whileOpen = [&](QWidget* dialog) {
            QApplication::processEvents();
            QWidget* const host = dialog->window();
            test_support::keepPicture(host->grab().toImage(),
                                      QStringLiteral("stream_failed_%1").arg(QLatin1String(theme.name)));
        };
        emit broadcaster->streamError(server);
    }
    EXPECT_EQ(answerer.ofKind(QStringLiteral("standard")).size(), 4u);
}

// --- Hotkeys and the engine's requests ------------------------------------------------------------------------

using ApplicationHotkeys = AssemblyTest;

// Through the manager the assembly made.
bool pressHotkey(ui::shortcuts::AppShortcut shortcut)
{
    ui::Application const* const application = ui::app();
    ui::shortcuts::AppShortcutManager* const manager = application ? application->shortcutManager() : nullptr;
    return manager && manager->trigger(shortcut, 0);
}

TEST_F(ApplicationHotkeys, TheMuteHotkeyPressedTwiceLeavesTheSoundAsItWas)
{
    build();
    core::settings::Audio* const audio = application->core()->engine()->settings()->audio();
    for (bool const muted : {false, true}) {
        audio->setSoundMuted(muted);
        ASSERT_TRUE(pressHotkey(ui::shortcuts::AppShortcut::mute_unmute_global_sound));
        EXPECT_EQ(audio->isSoundMuted(), !muted);
        ASSERT_TRUE(pressHotkey(ui::shortcuts::AppShortcut::mute_unmute_global_sound));
        EXPECT_EQ(audio->isSoundMuted(), muted);
    }
}

TEST_F(ApplicationHotkeys, ShowOrHideIsOneToggleForTheHotkeyAndTheEnginesRequest)
{
    build();
    ui::main::MainWindow* const window = application->window();
    ASSERT_TRUE(window->isVisible());

    ASSERT_TRUE(pressHotkey(ui::shortcuts::AppShortcut::show_hide_vezmora));
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(pressHotkey(ui::shortcuts::AppShortcut::show_hide_vezmora));
    EXPECT_TRUE(window->isVisible());

    // A minimised window is out of sight: it comes back rather than being hidden.
    window->windowWidget()->showMinimized();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return window->isMinimized(); }, 3000));
    ASSERT_TRUE(pressHotkey(ui::shortcuts::AppShortcut::show_hide_vezmora));
    EXPECT_TRUE(
        test_support::eventuallyRunningEvents([&] { return window->isVisible() && !window->isMinimized(); }, 3000));

    // The engine's request (a remote-control client's) arrives queued, after the caller's own turn.
    emit application->core()->engine()->showOrHideUi();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return !window->isVisible(); }, 3000));
    emit application->core()->engine()->showOrHideUi();
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return window->isVisible(); }, 3000));
}

TEST_F(ApplicationHotkeys, TheEnginesExitRequestEndsTheEventLoopWithZero)
{
    build();
    QTimer::singleShot(0, application->core()->engine(),
                       [this] { application->core()->engine()->onExitApplication(); });
    // Should it never arrive, the loop ends with a code that fails the test.
    QTimer::singleShot(10000, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// --- Files opened from the desktop ----------------------------------------------------------------------------

using ApplicationOpenedFiles = AssemblyTest;

TEST_F(ApplicationOpenedFiles, AnOpenedEffectFileIsAdded)
{
    test_support::TempFolder const scratch;
    QByteArray const bytes = explorer_test::packageBytes(scratch.path(), explorer_test::Package{"Party hat", "Hats"});
    QString const path = QString::fromStdString((scratch.path() / "Party hat.vzv").string());
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    build();
    auto* const explorer = core::video::effects::Explorer::instance();
    ASSERT_TRUE(explorer->waitForJobs(20000));
    int const before = explorer->count();
    int added = 0;
    QObject::connect(explorer, &core::video::effects::Explorer::effectAdded, application.get(), [&] { ++added; });

    sendFileOpen(path);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return added == 1; }, 20000));
    EXPECT_EQ(explorer->count(), before + 1);
}

TEST_F(ApplicationOpenedFiles, AnOpenedEffectPackIsAddedWithItsEffects)
{
    test_support::TempFolder const scratch;
    std::vector<QByteArray> const effects = explorer_test::packageBytes(
        scratch.path(), std::vector<explorer_test::Package>{{"Duo", "Party"}, {"Trio", "Party"}});
    std::filesystem::path const pack = scratch.path() / "Party pack.vzep";
    explorer_test::makePacks({{pack,
                               "{\"name\": \"Party pack\", \"web_page_url\": \"\", \"download_url\": \"\", "
                               "\"is_downloadable\": false}",
                               {{"duo.vzv", effects[0]}, {"trio.vzv", effects[1]}}}});
    build();
    auto* const explorer = core::video::effects::Explorer::instance();
    ASSERT_TRUE(explorer->waitForJobs(20000));
    int const before = explorer->count();
    int created = 0;
    QObject::connect(explorer, &core::video::effects::Explorer::effectPackCreated, application.get(),
                     [&] { ++created; });

    sendFileOpen(QString::fromStdString(pack.string()));
    ASSERT_TRUE(
        test_support::eventuallyRunningEvents([&] { return created == 1 && explorer->count() == before + 2; }, 20000));
    bool named = false;
    for (auto const& info : explorer->effectPackInfos())
        named = named || info.name == QStringLiteral("Party pack");
    EXPECT_TRUE(named);
}

TEST_F(ApplicationOpenedFiles, MissingAndUnknownFilesChangeNothing)
{
    test_support::TempFolder const scratch;
    auto const file = [&](char const* name, QByteArray const& content) {
        QString const path = QString::fromStdString((scratch.path() / name).string());
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        return path;
    };
    build();
    auto* const explorer = core::video::effects::Explorer::instance();
    ASSERT_TRUE(explorer->waitForJobs(20000));
    int const before = explorer->count();
    int reactions = 0;
    QObject::connect(explorer, &core::video::effects::Explorer::effectAdded, application.get(), [&] { ++reactions; });
    QObject::connect(explorer, &core::video::effects::Explorer::unsupportedEffectAdding, application.get(),
                     [&] { ++reactions; });
    QObject::connect(explorer, &core::video::effects::Explorer::effectPackCreated, application.get(),
                     [&] { ++reactions; });

    for (QString const& path :
         {QString::fromStdString((scratch.path() / "gone.vzv").string()), QString(),
          QString::fromStdString(scratch.str()), QString::fromStdString((scratch.path() / "gone.vzpro").string()),
          file("notes.txt", "just text")})
        sendFileOpen(path);
    ASSERT_TRUE(explorer->waitForJobs(20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(reactions, 0);
    EXPECT_EQ(explorer->count(), before);
    EXPECT_TRUE(answerer.seen.empty());
}

// A preset the desktop opens goes into the slot it stores, from the event loop; one that cannot be read is told
// once and changes nothing. A project the desktop opens asks first: closing the question imports nothing.
TEST_F(ApplicationOpenedFiles, AnOpenedPackageIsImported)
{
    test_support::TempFolder const scratch;
    build();
    core::facade::Facades* const facades = application->core();
    core::facade::Scenes& scenes = facades->scenes();
    int const live = scenes.liveID();
    ASSERT_TRUE(scenes.rename(live, QStringLiteral("Desk")));
    QString const preset = QString::fromStdString((scratch.path() / "desk.vzbox").string());
    int const written = facades->projects().exportPreset(live, preset, core::facade::PackageContents());
    ASSERT_NE(written, 0);
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return facades->projects().exportState(written) == core::facade::ExportSucceeded; }, 20000));
    facades->projects().releaseExport(written);
    ASSERT_TRUE(scenes.rename(live, QStringLiteral("Changed")));

    sendFileOpen(preset);
    EXPECT_EQ(scenes.scene(scenes.idAt(0))->name.toStdString(), "Changed") << "not inside the event filter";
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return scenes.idAt(0) >= 0 && scenes.scene(scenes.idAt(0))->name == QStringLiteral("Desk"); }, 20000));
    EXPECT_TRUE(answerer.seen.empty());

    QString const junk = QString::fromStdString((scratch.path() / "scene.vzbox").string());
    {
        QFile out(junk);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("PK junk");
    }
    sendFileOpen(junk);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !answerer.seen.empty(); }, 20000));
    ASSERT_EQ(answerer.ofKind(QStringLiteral("standard")).size(), 1u);
    EXPECT_EQ(answerer.ofKind(QStringLiteral("standard")).front().text.toStdString(),
              "Preset can't be opened because the file is either unsupported or corrupted");
    EXPECT_EQ(scenes.scene(scenes.idAt(0))->name.toStdString(), "Desk");

    QString const project = QString::fromStdString((scratch.path() / "show.vzpro").string());
    QFile::copy(junk, project);
    sendFileOpen(project);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return answerer.seen.size() == 2u; }, 20000));
    EXPECT_EQ(answerer.seen.back().kind.toStdString(), "ui::dialogs::export_import::ProjectImportWarning");
    QCoreApplication::processEvents();
    EXPECT_EQ(answerer.seen.size(), 2u) << "closing the question imports nothing";
    EXPECT_EQ(scenes.scene(scenes.idAt(0))->name.toStdString(), "Desk");
}

// --- The sound server going away ------------------------------------------------------------------------------

using ApplicationAudioLoss = AssemblyTest;

TEST_F(ApplicationAudioLoss, WarnsThatThePlaybackDeviceIsBusyWhenTheSoundServerStops)
{
    // Made first, so that the engine's playback finds it.
    test_support::PulseStack stack;
    build();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !stack.playingSinks().empty(); }, 15000))
        << "the engine does not play into the sound server";
    EXPECT_TRUE(answerer.ofKind(QStringLiteral("standard")).empty());

    stack.stopServer();
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return !answerer.ofKind(QStringLiteral("standard")).empty(); }, 15000));
    std::vector<SeenDialog> const warnings = answerer.ofKind(QStringLiteral("standard"));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text, QStringLiteral("Audio playback device is busy.\nPlease close any applications that "
                                               "may be using this device and relaunch Vezmora."));
}

// --- The interface language -----------------------------------------------------------------------------------

using ApplicationLanguage = AssemblyTest;

// The error text the broadcaster's failure shows, and the one Dutch translation offered for it.
char const* const kErrorText = "An error occurred.\nPlease check your settings and try again.";

// A translation file with the Dutch text, offered where the program looks for translations (":/languages/") in a
// binary resource file made by rcc.
void offerDutchTranslation(std::filesystem::path const& folder)
{
    ASSERT_TRUE(
        test_support::writeTranslationFile(QString::fromStdString((folder / "dutch_nl.vzlang").string()),
                                           {{"Mix", kErrorText, QStringLiteral("Er is een fout opgetreden.")}}));
    {
        QFile qrc(QString::fromStdString((folder / "languages.qrc").string()));
        ASSERT_TRUE(qrc.open(QIODevice::WriteOnly));
        qrc.write("<RCC><qresource prefix=\"/languages\"><file>dutch_nl.vzlang</file></qresource></RCC>\n");
    }
    test_support::CommandResult const packed =
        test_support::runCommand({"/usr/lib/qt5/bin/rcc", "-binary", (folder / "languages.qrc").string(), "-o",
                                  (folder / "languages.rcc").string()});
    ASSERT_EQ(packed.status, 0) << packed.output;
    ASSERT_TRUE(QResource::registerResource(QString::fromStdString((folder / "languages.rcc").string())));
    ASSERT_TRUE(QFile::exists(QStringLiteral(":/languages/dutch_nl.vzlang")));
}

// A window of its own that shows the error text, applied again on each language change.
class ErrorCaption : public QWidget
{
public:
    ErrorCaption() { retranslate(); }

    QString text;

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            retranslate();
        QWidget::changeEvent(event);
    }

private:
    void retranslate() { text = QCoreApplication::translate("Mix", kErrorText); }
};

TEST_F(ApplicationLanguage, AChosenLanguageIsLoadedAndAnnouncedAndEnglishComesBack)
{
    test_support::TempFolder const folder;
    ASSERT_NO_FATAL_FAILURE(offerDutchTranslation(folder.path()));
    build();
    core::settings::General* const general = application->core()->engine()->settings()->general();
    ASSERT_EQ(general->languageType(), core::misc::language::English);
    int announced = 0;
    ui::LanguageChangeWatch const watch([&] { ++announced; });
    ErrorCaption caption;
    core::media::rtmp::BroadcastManager* const broadcaster = application->core()->engine()->broadcaster();

    general->setLanguage(core::misc::language::Dutch);
    EXPECT_EQ(announced, 0) << "posted: announced from the event loop";
    test_support::deliverLanguageChange();
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(caption.text, QStringLiteral("Er is een fout opgetreden."));
    emit broadcaster->error();
    general->setLanguage(core::misc::language::English);
    test_support::deliverLanguageChange();
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(caption.text, QString::fromLatin1(kErrorText));
    emit broadcaster->error();

    std::vector<SeenDialog> const warnings = answerer.ofKind(QStringLiteral("standard"));
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].text, QStringLiteral("Er is een fout opgetreden."));
    EXPECT_EQ(warnings[1].text, QString::fromLatin1(kErrorText));
}

// --- An engine that cannot start ------------------------------------------------------------------------------

using ApplicationStartFailure = AssemblyTest;

TEST_F(ApplicationStartFailure, AnEngineRootThatCannotStartLeavesNothingOfTheInterfaceBehind)
{
    // The effect catalogue is a process-wide singleton the engine root brings up itself: one already there makes
    // the root refuse to start.
    core::video::effects::Explorer::initialize();
    bool thrown = false;
    try {
        build();
    } catch (std::exception const& error) {
        thrown = true;
        EXPECT_NE(std::string(error.what()).find("already"), std::string::npos) << error.what();
    }
    core::video::effects::Explorer::deinitialize();

    ASSERT_TRUE(thrown);
    EXPECT_EQ(application, nullptr);
    EXPECT_EQ(ui::app(), nullptr);
    EXPECT_EQ(ui::main::mainWindow(), nullptr);
    EXPECT_FALSE(core::gl::isInitialized());
    EXPECT_EQ(ui::helpers::animation::AnimationManager::instance(), nullptr);
}

} // namespace
