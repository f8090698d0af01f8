#pragma once

#include <QWidget>

namespace core::facade {
class Facades;
}
namespace ui {
struct Services;
}
namespace ui::settings {
enum class ViewId : int;
class Page;
} // namespace ui::settings

namespace ui::main {

// The Settings page of the left panel: the settings area, which shows its selector first and slides to the view
// asked for.
class SettingsWidget : public QWidget
{
    Q_OBJECT

public:
    SettingsWidget(core::facade::Facades* core, ui::Services const& services, QWidget* parent = nullptr);
    ~SettingsWidget() override;

    void showView(ui::settings::ViewId view);
    // The view shown: the one asked for when the area has it, else its selector (ViewId::none).
    ui::settings::ViewId currentView() const;
    // The view last asked for through showView, shown or not; ViewId::none before any.
    ui::settings::ViewId requestedView() const;
    ui::settings::Page* page() const;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::main
