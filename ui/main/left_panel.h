#pragma once

#include "ui/controls/simple_colored_widget.h"
#include "ui/main/tab_selector.h"
#include "ui/services.h"

namespace core::facade {
class Facades;
}
namespace ui::settings {
class Settings;
enum class ViewId : int;
} // namespace ui::settings

namespace ui::main {

class ScenesWidget;
class SettingsWidget;
class TemplatesWidget;

// The regular layout's left column below the tab selector: the Scenes, Templates and Settings pages, switched with
// a 300 ms slide. The scenes page's requests lead to the other pages: a template to Templates, the audio settings
// to the audio view of Settings, editing a layer back to Scenes.
class LeftPanel : public ui::controls::SimpleColoredWidget
{
    Q_OBJECT

public:
    // The services go to the scenes page (without the interface's settings its splitter's position is not kept).
    LeftPanel(core::facade::Facades* core, Services const& services, QWidget* parent = nullptr);
    ~LeftPanel() override;

    void selectTab(TabId id);
    TabId selectedTabId() const;
    // The settings page at the view, then the Settings tab.
    void openSettingsView(ui::settings::ViewId view);

    ScenesWidget* scenesWidget() const;
    TemplatesWidget* templatesWidget() const;
    SettingsWidget* settingsWidget() const;

signals:
    // Once a page switch has ended.
    void selectedTabChanged();

private:
    class Impl;
    Impl* d;
};

} // namespace ui::main
