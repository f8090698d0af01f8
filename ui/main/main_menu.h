#pragma once

#include "ui/controls/menu/menu.h"

#include <cstdint>

namespace core::feature {
enum class InterfaceLayoutType : std::uint8_t;
}
namespace ui::settings {
class Settings;
}
namespace ui::shortcuts {
class AppShortcutManager;
}

namespace ui::main {

// The program's pop-up command menu: File, View, Layer, Settings and Help. It only builds the entries and turns
// each chosen one into a signal of its own, delivered from the event loop after the menu has handled the click; it
// knows nothing of the engine. Made for one showing: its entries are those of the layout and the language at the
// time, retitled while it is open when the language or the presets panel's setting changes.
class MainMenu : public controls::menu::Menu
{
    Q_OBJECT

public:
    // The entries of this build's interface layout. The settings say which panels are shown, for the panels'
    // entries' titles; without them every panel reads as shown. The shortcut manager gives the entries' key hints;
    // without it they have none. Neither is owned.
    MainMenu(settings::Settings* settings, shortcuts::AppShortcutManager* shortcuts);
    // The entries of the given layout: the lite one has no "Show/Hide" for the layer.
    MainMenu(core::feature::InterfaceLayoutType layout, settings::Settings* settings,
             shortcuts::AppShortcutManager* shortcuts);
    ~MainMenu() override;

signals:
    void triggeredNewProject();
    void triggeredOpenProject();
    void triggeredSaveProject();
    void triggeredOpenSettings(int tabIndex = 0);
    void triggeredShowScenePanel();
    void triggeredShowLayerPanel();
    void triggeredShowSettingsPanel();
    void triggeredShowVideoCallsPanel();
    void triggeredLayerShowHide();
    void triggeredLayerLockUnlock();
    void triggeredLayerFlipHorizontal();
    void triggeredLayerFlipVertical();
    void triggeredLayerRotateLeft();
    void triggeredLayerRotateRight();
    void triggeredLayerBringToFront();
    void triggeredLayerSendToBack();
    void triggeredLayerFitToScreen();
    void triggeredHelpCenter();
    void triggeredHelpCommunityForum();
    void triggeredHelpVideoTutorials();
    void triggeredHelpAccountSettings();
    void triggeredHelpLogOut();
    void triggeredHelpAbout();

private:
    class Impl;
    Impl* d;
};

} // namespace ui::main
