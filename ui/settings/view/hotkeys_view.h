#pragma once

#include "ui/settings/view_widget.h"
#include "ui/shortcuts/app_shortcut.h"

#include <memory>

namespace core::feature {
class IHiddenFeatures;
}
namespace ui::settings::tab_bar {
class Header;
}
namespace ui::settings::view::hotkeys {
class ShortcutEditWidget;
}
namespace ui::shortcuts {
class AppShortcutManager;
}

namespace ui::settings::view {

// The Hotkeys tab: one row per application shortcut, each editing its combination and global flag straight in the
// shortcut manager, with a link to the help page and the "Global" column's heading. Rows of features the build
// hides (hidden features) are not made; the rest keep their order.
class Hotkeys : public ui::settings::ViewWidget
{
    Q_OBJECT

public:
    Hotkeys(ui::settings::tab_bar::Header* header, shortcuts::AppShortcutManager& manager,
            core::feature::IHiddenFeatures const* hidden, QWidget* parent = nullptr);
    ~Hotkeys() override;

    // The rows in the order shown.
    QList<hotkeys::ShortcutEditWidget*> rows() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view
