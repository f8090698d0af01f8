#pragma once

#include <QWidget>

namespace core::facade {
class Facades;
}
namespace ui::settings {
enum class ViewId : int;
}

namespace ui::main {

// The Settings page of the left panel: the stack of settings views, none chosen at first. The views themselves
// come with the settings pages; until then the page is empty and only remembers the view asked for.
class SettingsWidget : public QWidget
{
    Q_OBJECT

public:
    SettingsWidget(core::facade::Facades* core, QWidget* parent = nullptr);
    ~SettingsWidget() override;

    void showView(ui::settings::ViewId view);
    ui::settings::ViewId currentView() const;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::main
