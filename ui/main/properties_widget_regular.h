#pragma once

#include "ui/services.h"

#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}
namespace ui {
class Application;
}

namespace ui::main {

// The properties page of the regular layout's scenes page: the tools list of the selected layer, replaced in place
// by the panel of a selected object or audio source. Only the virtual background panel opens in a floating window.
class PropertiesWidgetRegular : public QWidget
{
    Q_OBJECT

public:
    // The floating window goes over the application's main window and brings it up with it; without the application
    // (null) or its window, over this widget's window.
    PropertiesWidgetRegular(core::facade::Facades* core, ui::Application* application, QWidget* parent = nullptr);
    // The same with the interface's shared objects, which the tools list's panels pass on to their menus.
    PropertiesWidgetRegular(core::facade::Facades* core, Services const& services, QWidget* parent = nullptr);
    ~PropertiesWidgetRegular() override;

    void showVirtualBackgroundSettings();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::main
