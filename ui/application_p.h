#pragma once

#include "ui/application.h"

#include <QObject>
#include <QStringList>

namespace core::facade {
class Facades;
}

class QEvent;

namespace ui {

// What the application object forwards to. The light object of widget tests and the whole program each derive
// their own; the accessors read the plain pointers below, which the derived part sets as it makes the objects.
class Application::Impl : public QObject
{
public:
    explicit Impl(Application* owner) : application(owner) {}
    ~Impl() override = default;

    // Makes everything; called once the object is the application's, so that ui::app() reaches it meanwhile.
    virtual void build() {}
    // Takes everything down, in order, while the application still reaches this object: widgets that go ask it
    // for what they need, and find null for what is gone already.
    virtual void teardown() {}
    // The light object has no window to show.
    virtual void setMode(Mode value) { mode = value; }
    virtual main::MainMenuController* mainMenu() { return nullptr; }
    virtual platform::NotificationManager* notificationManager() { return notifications; }
    virtual void setCore(::core::facade::Facades* root) { engine = root; }
    // The whole program's window is its own.
    virtual void setWindow(main::MainWindow*) {}
    // The whole program's managers are its own.
    virtual void setProjectManagers(project::ExportManager*, project::ImportManager*) {}
    virtual void filterEvent(QObject* watched, QEvent* event) {}
    // The whole program's hint manager is its own.
    virtual void setCoachPopupManager(coach_popups::CoachPopupManager*) {}
    // The whole program's effect store window is its own.
    virtual void setEffectStoreDialog(dialogs::effects::EffectStoreDialog*) {}
    // Opens the whole program's full-screen output window; the light object has none.
    virtual void showFullscreenDialog() {}
    // The whole program's Overlay Mode is its own.
    virtual void setVideoOverlay(dialogs::video_overlay::Overlay*) {}

    Application* const application;
    Mode mode = HideMainWindowAndNotifications;
    ::core::facade::Facades* engine = nullptr;
    main::MainWindow* window = nullptr;
    common::theme::ThemeManager* themeManager = nullptr;
    presentation::PresentationManager* presentationManager = nullptr;
    shortcuts::AppShortcutManager* shortcutManager = nullptr;
    platform::NotificationManager* notifications = nullptr;
    coach_popups::CoachPopupManager* coachPopups = nullptr;
    // The project and preset packages; the whole program makes them, a light object is handed them by a test.
    project::ExportManager* exportManager = nullptr;
    project::ImportManager* importManager = nullptr;
    // The effect store, made by the whole program once its engine's facades exist.
    dialogs::effects::EffectStoreDialog* effectStore = nullptr;
    // Desktop drawing, made by the whole program; widget tests have none.
    desktop::drawing::Manager* desktopDrawing = nullptr;
    // The floating tools window, made hidden by the whole program; widget tests have none.
    dialogs::overlay::Tools* tools = nullptr;
    // Overlay Mode, made by the whole program; a light object is handed one by a test.
    dialogs::video_overlay::Overlay* videoOverlay = nullptr;
    // The message notifications, made by the whole program when messaging is on.
    im::ImPopupNotificationPresenter* imPopupPresenter = nullptr;
    // The messaging window's controller, made by the whole program when messaging is on.
    im::ImWindow* imWindow = nullptr;
};

// Sets the process-wide pointer ui::app() answers.
void setApplicationInstance(Application* application);

// The application's font files, in the order they are registered.
QStringList applicationFontFiles();
// The faces the theme fonts name by style: what widgets need to draw themed text.
QStringList themeFontFiles();
// Registers each file with the font database, in order; a file missing from this build's resources, or one Qt cannot
// read, is skipped. One record names the families of the missing files, another the unreadable files. Returns the
// font identifiers, -1 for those skipped.
QList<int> registerFonts(QStringList const& files);

} // namespace ui
