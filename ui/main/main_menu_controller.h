#pragma once

#include <QObject>

class QPoint;

namespace ui {
class Application;
namespace settings {
class Settings;
}
namespace shortcuts {
class AppShortcutManager;
}
} // namespace ui

namespace ui::main {

// Shows the main menu and carries its commands out: on the selected layer of the engine's object controller, the
// presets panel's setting, the main window's settings pages, the help pages in the browser and the about dialog.
// One per application, made on first use; a menu exists only while it is shown.
class MainMenuController : public QObject
{
    Q_OBJECT

public:
    // None is owned. The settings hold which panels are shown; without them the panels' entries change nothing. The
    // shortcut manager gives the menu's key hints; without it there are none.
    MainMenuController(Application* application, settings::Settings* settings,
                       shortcuts::AppShortcutManager* shortcuts);
    ~MainMenuController() override;

    // Builds a fresh menu and opens it below the point with its origin mark offset pixels right of it; returns when
    // the menu has closed. The chosen entry's command runs afterwards, from the event loop.
    void execWithOrigin(QPoint const& point, int offset);
    // Brings the main window to the front and opens its settings at the view (a ui::settings::ViewId).
    void showSettings(int view);

private:
    class Impl;
    Impl* d;
};

} // namespace ui::main
