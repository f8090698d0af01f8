#pragma once

#include "ui/shortcuts/shortcut.h"

namespace test_shortcuts {

// A test's own shortcut manager, published as the assembly publishes the program's for the main menu and the
// layer menu (they read AppShortcutManager::instance() for their key hints), and withdrawn before it goes.
class PublishedManager
{
public:
    PublishedManager() { ui::shortcuts::AppShortcutManager::setInstance(&manager); }
    ~PublishedManager()
    {
        if (ui::shortcuts::AppShortcutManager::instance() == &manager)
            ui::shortcuts::AppShortcutManager::setInstance(nullptr);
    }
    PublishedManager(PublishedManager const&) = delete;
    PublishedManager& operator=(PublishedManager const&) = delete;

    ui::shortcuts::AppShortcutManager* get() { return &manager; }

private:
    ui::shortcuts::AppShortcutManager manager;
};

} // namespace test_shortcuts
