#pragma once

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::shortcuts {
class AppShortcutManager;
}

namespace ui::shortcuts::controllers {

namespace video {
class Core;
}

// The shortcuts that act straight on the engine and belong to no widget. The application object makes one after
// the main window and deletes it as it shuts down. Its shortcuts register with the manager it is given.
class Core
{
public:
    Core(::core::facade::Facades* core, AppShortcutManager* shortcuts);
    ~Core();

    Core(Core const&) = delete;
    Core& operator=(Core const&) = delete;

    video::Core* videoCore() const;

private:
    std::unique_ptr<video::Core> m_video;
};

} // namespace ui::shortcuts::controllers
