#pragma once

#include "ui/common/app_settings/app_settings_object.h"

#include <QWidget>

namespace ui::settings {
enum class ViewId : int;
}

namespace ui::main {

// The content of the main widget: one of the two interface layouts. Its state object is kept by the main widget
// under the layout factory's field.
class IMainContent : public QWidget, public ui::common::AppSettingsObject
{
public:
    explicit IMainContent(QWidget* parent = nullptr) : QWidget(parent) {}
    ~IMainContent() override = default;

    // Opens the settings page at the view where the layout has one; the default has none and ignores it.
    virtual void openSettingsPage(ui::settings::ViewId) {}
    // The size the layout was designed at, which a first start opens at where the screen has the room; invalid
    // when the layout opens at its minimum.
    virtual QSize startSize() const { return QSize(); }
};

} // namespace ui::main
