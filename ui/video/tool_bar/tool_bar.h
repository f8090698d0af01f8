#pragma once

#include "ui/video/tool_bar/tool_id.h"

#include <QWidget>

namespace core::facade {
class Facades;
}

namespace ui::controls::tabs {
class TabButton;
}

namespace ui::video::tool_bar {

// The column of tool tabs over the live view, top to bottom Text, Draw, Effects, Time, Titles and Virtual
// Background, with "Hide tools" below them, in a shaded rounded panel. A tab starts its tool; the tab of the tool in
// use is selected, and a check mark tells that the edited scene already shows an overlay of that kind. Without
// facades (null) the tabs start nothing.
class ToolBar : public QWidget
{
    Q_OBJECT

public:
    ToolBar(core::facade::Facades* core, QWidget* parent = nullptr);
    ~ToolBar() override;

    // The tool's tab, null for None; and the close button. For the pointer and the pictures of tests.
    ui::controls::tabs::TabButton* tab(ToolId tool) const;
    QWidget* hideButton() const;
    ToolId currentTool() const;
    bool isToolChecked(ToolId tool) const;

signals:
    void hideRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::video::tool_bar
