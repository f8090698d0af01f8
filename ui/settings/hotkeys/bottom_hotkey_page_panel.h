#pragma once

#include "ui/controls/simple_colored_widget.h"

#include <memory>

namespace ui::shortcuts {
class AppShortcutManager;
}

namespace ui::settings::view::hotkeys {

// The strip at the bottom of the hotkeys page: "Reset to default" gives every shortcut its default key sequence, and
// the "Set all to Global" check box makes every shortcut global or none. The box shows whether all of them are
// global, read from the manager each time (it keeps no copy).
class BottomHotkeyPagePanel : public controls::SimpleColoredWidget
{
    Q_OBJECT

public:
    explicit BottomHotkeyPagePanel(shortcuts::AppShortcutManager& manager, QWidget* parent = nullptr);
    ~BottomHotkeyPagePanel() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view::hotkeys
