#pragma once

#include "ui/services.h"

#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::main {

// The tools of the selected layer, one under the other in a scroll area: its layer settings, its video playlist
// (unless the build hides it), its colour adjustment and its virtual background.
class ToolsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ToolsWidget(core::facade::Facades* core, QWidget* parent = nullptr);
    // The interface's shared objects go to the panels' menus.
    ToolsWidget(core::facade::Facades* core, Services const& services, QWidget* parent = nullptr);
    ~ToolsWidget() override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::main
