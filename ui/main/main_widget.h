#pragma once

#include "ui/common/app_settings/app_settings_object.h"

#include <QStringList>
#include <QWidget>

namespace core::facade {
class Facades;
}
namespace ui {
struct Services;
}
namespace ui::settings {
class Settings;
enum class ViewId : int;
} // namespace ui::settings

namespace ui::main {

class IMainContent;
class MainWindow;

// The main window's first page: the content widget of the build's interface layout, on the interface's settings it
// is handed. On the very first start it pins the interface's default fonts in them. Its state object holds the content
// widget's one under the layout's field ("regular_content" or "lite_content"), so that one layout never loads the
// other's.
class MainWidget : public QWidget, public ui::common::AppSettingsObject
{
public:
    // The widget has no parent; the window places it, and its content's split grows or shrinks the window. The window
    // is not owned and may be null (no window to resize); the services go to the content widget (without the
    // interface's settings no stored interface state, no pins); the parent argument is not used.
    MainWidget(core::facade::Facades* core, MainWindow* window, Services const& services, QWidget* parent = nullptr);
    ~MainWidget() override;

    // The regular layout opens its Settings tab at the view; the lite layout has none and does nothing.
    void openSettingsPage(ui::settings::ViewId view);

    IMainContent* content() const;

    void loadFromSettings() override;
    // True only when the content's state and the link to it were both stored.
    bool saveToSettings(bool full) override;

    // The families pinned on the first start, in their order.
    static QStringList defaultPinnedFonts();

private:
    class Impl;
    Impl* d;
};

} // namespace ui::main
