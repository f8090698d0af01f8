#pragma once

#include "ui/settings/view_widget.h"

#include <memory>

namespace core::facade {
class Facades;
}
namespace ui {
struct Services;
}
namespace ui::settings::tab_bar {
class Header;
}

namespace ui::settings::view {

namespace general {
class BottomPanel;
class SettingsPage;
} // namespace general

// The General tab: the General settings page in a stack that the tab's forms slide in beside. The header's Back
// leaves the tab; the bottom panel is hidden while the page is shown.
class General : public ui::settings::ViewWidget
{
    Q_OBJECT

public:
    General(ui::settings::tab_bar::Header* header, general::BottomPanel* panel, core::facade::Facades* core,
            ui::Services const& services, QWidget* parent = nullptr);
    ~General() override;

    general::SettingsPage* settingsPage() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view
