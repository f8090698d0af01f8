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
enum class ViewId : int;
}

namespace ui::main {

class IMainContent;
class MainWindow;

// The main window's first page: the content widget of the build's interface layout, and the lifetime of the
// interface's persisted state, which it makes at construction and saves and releases when it goes. On the very
// first start it pins the interface's default fonts. Its state object holds the content widget's one under the
// layout's field ("regular_content" or "lite_content"), so that one layout never loads the other's.
class MainWidget : public QWidget, public ui::common::AppSettingsObject
{
public:
    // The widget has no parent; the window places it. The window and parent arguments are not used. The services
    // go to the content widget.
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
