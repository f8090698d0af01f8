#pragma once

#include "ui/services.h"

#include <QObject>

#include <memory>

class QWidget;

namespace core::facade {
class Facades;
}
namespace ui {
class Application;
}

namespace ui::main {

// The properties of the lite layout: every editing panel opens in a floating tool window beside the main window.
// Not a widget itself; the lite content widget that it is made with owns it and tells it when the window shows,
// hides and changes language.
class PropertiesWidgetLite : public QObject
{
    Q_OBJECT

public:
    // The tool window goes beside the application's main window and brings it up with it; without the application
    // (null) or its window, beside the parent's window.
    PropertiesWidgetLite(core::facade::Facades* core, ui::Application* application, QWidget* parent);
    // The same with the interface's shared objects, which the panels keep their state in.
    PropertiesWidgetLite(core::facade::Facades* core, Services const& services, QWidget* parent);
    ~PropertiesWidgetLite() override;

    // The tool window's title again, in the new language.
    void retranslateUI();
    // Shows the tool window again after the main window came back; without one, nothing.
    void restoreFloatingWidget();
    // Hides the tool window with the main window, keeping it and its panel; without one, nothing.
    void closeFloatingWidget();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::main
