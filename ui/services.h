#pragma once

// The interface's own shared objects, made by the application's assembly and handed down by constructor to the
// windows, panels and menus that use them. Each object outlives every widget it is handed to. A widget test that
// builds a part alone makes the objects that part uses and leaves the rest null.

namespace core::feature {
class IHiddenFeatures;
}

namespace ui {

class Application;
namespace settings {
class Settings;
}
namespace shortcuts {
class AppShortcutManager;
}
namespace video {
class ShutterSoundPlayer;
}

struct Services
{
    // The application object: the main window, the main menu, the presentation manager and the notifications,
    // which it makes and takes down in its own order.
    Application* application = nullptr;
    // The interface's stored settings: panels, splitters, window state, the exit question.
    settings::Settings* settings = nullptr;
    // The keyboard shortcuts and their stored key sequences.
    shortcuts::AppShortcutManager* shortcuts = nullptr;
    // Plays the camera shutter sound of snapshots.
    video::ShutterSoundPlayer* shutter = nullptr;
    // The build's hidden interface features.
    core::feature::IHiddenFeatures const* hiddenFeatures = nullptr;
};

} // namespace ui
