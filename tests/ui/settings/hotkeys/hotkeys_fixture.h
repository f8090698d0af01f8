#pragma once

// The hotkeys page's bottom strip and warning icon on a real application object for the theme and a shortcut manager
// on the test's settings store, clicked as a user clicks them.

#include "libcore/misc/storage_location.h"
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/sqlite_cli.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/controls/check_box.h"
#include "ui/controls/flat_button.h"
#include "ui/settings/hotkeys/bottom_hotkey_page_panel.h"
#include "ui/settings/hotkeys/hotkey_warning.h"
#include "ui/shortcuts/app_shortcut.h"
#include "ui/shortcuts/shortcut.h"

#include <QTest>

#include <memory>

namespace hotkeys_test {

using ui::settings::view::hotkeys::BottomHotkeyPagePanel;
using ui::settings::view::hotkeys::HotkeyWarning;
using namespace ui::shortcuts;

// A manager on the test's store with every shortcut back to its default sequence and global flag: the store
// outlives each test.
inline std::unique_ptr<AppShortcutManager> managerAtDefaults()
{
    auto manager = std::make_unique<AppShortcutManager>();
    manager->resetAllShortcuts();
    for (AppShortcut shortcut : allAppShortcuts())
        manager->setGlobal(shortcut, defaultGlobalStateFor(shortcut));
    return manager;
}

class HotkeysTest : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        manager = managerAtDefaults();
        panel = std::make_unique<BottomHotkeyPagePanel>(*manager);
        panel->resize(480, 46);
        showTopLevel(panel.get());
        box = panel->findChild<ui::controls::CheckBox*>(QStringLiteral("setAllToGlobal"));
        reset = panel->findChild<ui::controls::FlatButton*>(QStringLiteral("resetToDefault"));
        ASSERT_NE(box, nullptr);
        ASSERT_NE(reset, nullptr);
    }

    void TearDown() override
    {
        panel.reset();
        manager.reset();
        ThemedWidgets::TearDown();
    }

    static void click(QWidget* widget)
    {
        test_support::pointerClick(widget);
        QApplication::processEvents();
    }

    // The stored "is_global" flags as the sqlite3 program reads them: how many shortcuts have each byte.
    static QString storedGlobalFlags()
    {
        QString const file = core::misc::settingsPath();
        QString const hotkeys = test_support::sqliteQuery(
            file, QStringLiteral("SELECT o.id FROM object o JOIN object u ON o.parent_id = u.id WHERE "
                                 "o.field_name = 'app_hotkeys' AND u.field_name = 'ui_root' AND u.parent_id = 0;"));
        return test_support::sqliteQuery(
            file, QStringLiteral("SELECT hex(substr(v.data, -1)), count(*) FROM value v JOIN object o ON "
                                 "v.object_id = o.id WHERE o.parent_id = %1 AND v.name = 'is_global' "
                                 "GROUP BY 1 ORDER BY 1;")
                      .arg(hotkeys));
    }

    std::unique_ptr<AppShortcutManager> manager;
    std::unique_ptr<BottomHotkeyPagePanel> panel;
    ui::controls::CheckBox* box = nullptr;
    ui::controls::FlatButton* reset = nullptr;
};

} // namespace hotkeys_test
