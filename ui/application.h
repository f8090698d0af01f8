#pragma once

#include <QObject>

#include <memory>

class QEvent;

namespace core::facade {
class Facades;
}
namespace core::feature {
class IHiddenFeatures;
}

namespace ui {

namespace common::theme {
class ThemeManager;
}
namespace platform {
class NotificationManager;
}
namespace main {
class MainWindow;
class MainMenuController;
} // namespace main
namespace presentation {
class PresentationManager;
}
namespace shortcuts {
class AppShortcutManager;
}
namespace dialogs::effects {
class EffectStoreDialog;
}
namespace dialogs::overlay {
class Tools;
}
namespace dialogs::video_overlay {
class Overlay;
}
namespace im {
class ImWindow;
class ImPopupNotificationPresenter;
} // namespace im
namespace desktop::drawing {
class Manager;
}
namespace project {
class ExportManager;
class ImportManager;
} // namespace project
namespace coach_popups {
class CoachPopupManager;
}

// The one object that holds the running program together: the engine root and every top-level interface object
// around it, built in a fixed order, owned, and torn down in a fixed order. The windows are handed what they use of
// it by constructor (ui::Services, ui/services.h); widgets reach only the theme manager through ui::app().
//
// Two ways to make it:
// - Application(WholeProgram{}) builds the whole program (library vz_ui_application_assembly; the program also
//   links the resources it draws with: vz_resources_themes, vz_resources_legacy_icons, vz_resources_fonts,
//   vz_resources_images, vz_resources_shaders). The program entry makes it on its stack once the QApplication, the
//   settings store and the logger exist, then calls setMode(0) to show the main window and installs it as event
//   filter on the QApplication (qApp->installEventFilter(&application)) so that files opened from the desktop
//   reach it; it deletes it before the logger and the QApplication. It makes the engine root itself, the one-time
//   imports, the user data copy and the metrics collectors included, so the entry makes none of them. It throws
//   what the engine root throws when that cannot be brought up; everything made until then is taken down again.
// - Application() is the light object of widget tests (library vz_ui_application): the application fonts and the
//   theme manager, the desktop notifications on first use, no engine and no window. A test that needs the engine
//   root makes its own and hands it over with setCore().
//
// UI thread only.
class Application : public QObject
{
    Q_OBJECT

public:
    // 0 shows the main window; 1 and 2 hide it; 2 also suppresses HTML notifications. The whole program starts in
    // 2, so the main window is hidden while it is being built.
    using Mode = int;
    static constexpr Mode ShowMainWindow = 0;
    static constexpr Mode HideMainWindow = 1;
    static constexpr Mode HideMainWindowAndNotifications = 2;

    struct WholeProgram
    {
    };

    Application();
    explicit Application(WholeProgram);
    ~Application() override;

    Application(Application const&) = delete;
    Application& operator=(Application const&) = delete;

    // Stores the mode, then shows the main window for 0 and hides it for 1 and 2 (when there is a window).
    void setMode(Mode mode);
    Mode getMode() const;

    // The engine root; the same object for the whole program's life, null in the light object unless handed over.
    core::facade::Facades* core() const;
    // The light object only: the engine root a test made (not owned).
    void setCore(core::facade::Facades* root);

    // The main window; null in the light object (unless handed over) and while the engine root is being built.
    main::MainWindow* window() const;
    // The light object only: the window a test made (not owned), which the widgets handed the application bring to
    // the front and place their tool windows beside; null takes it back. The whole program ignores it.
    void setWindow(main::MainWindow* window);
    // Made on the first call and kept until the application goes; null in the light object.
    main::MainMenuController* mainMenu();
    presentation::PresentationManager* presentationManager() const;
    // The keyboard shortcuts of the whole program, kept until the application object goes; null in the light
    // object. The windows are handed it by constructor; this is for what stands outside them.
    shortcuts::AppShortcutManager* shortcutManager() const;
    // The same object for the application's whole life.
    common::theme::ThemeManager* themeManager() const;
    // The desktop notifications of the whole program, kept until the application object goes.
    platform::NotificationManager* notificationManager() const;
    // The build's hidden interface features.
    core::feature::IHiddenFeatures const* hiddenFeatures() const;

    // The project and preset packages, kept from after the main window until it goes; null in the light object
    // unless handed over.
    project::ExportManager* exportManager() const;
    project::ImportManager* importManager() const;
    // The light object only: the managers a test made (not owned); the whole program ignores it.
    void setProjectManagers(project::ExportManager* exporter, project::ImportManager* importer);

    // The effect store window, made by the whole program at start-up with the effects catalogue and kept until the
    // windows go; null in the light object unless a test hands one over (not owned) with setEffectStoreDialog, which
    // the whole program ignores.
    dialogs::effects::EffectStoreDialog* effectStoreDialog() const;
    void setEffectStoreDialog(dialogs::effects::EffectStoreDialog* dialog);
    // Overlay Mode, made by the whole program at start-up (before the main window) and deleted before the main
    // window; null in the light object unless a test hands one over (not owned) with setVideoOverlay, which the
    // whole program ignores.
    dialogs::video_overlay::Overlay* videoOverlay() const;
    void setVideoOverlay(dialogs::video_overlay::Overlay* overlay);
    // The floating tools window: made hidden by the whole program at start-up and kept until the windows go; nothing
    // in the program shows it. Null in the light object.
    dialogs::overlay::Tools* overlay() const;
    // The messaging window's controller: made by the whole program when messaging is on (before the main window)
    // and taken down after it; null in the light object and without messaging.
    im::ImWindow* imWindow() const;
    // The desktop notifications of messages and contact requests: made by the whole program after the notification
    // manager when messaging is on, and taken down before it; null in the light object and without messaging.
    im::ImPopupNotificationPresenter* imPopupNotificationPresenter() const;
    desktop::drawing::Manager* desktopDrawingManager() const;
    // The hints of the whole program, made before the main window and taken down after it; null in the light object
    // unless a test hands one over (not owned) with setCoachPopupManager, which the whole program ignores.
    coach_popups::CoachPopupManager* coachPopupManager() const;
    void setCoachPopupManager(coach_popups::CoachPopupManager* manager);
    // Opens the full-screen output window the whole program made at start-up (FullscreenBroadcastDialog::openDialog);
    // nothing in the light object.
    void showFullscreenDialog();

    // Quits the event loop with code 0, at once, with no question asked.
    void exit();

    // Files the desktop asks the program to open; never consumes an event.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The parts held apart from the class; public so that the two libraries can each define theirs.
    class Impl;

private:
    std::unique_ptr<Impl> d;
};

// The one application object; null before it is built and after it is destroyed. While the whole program is being
// built it already answers the application, whose window() is still null until the main window is made.
Application* app();

} // namespace ui
