#pragma once

#include <QWidget>

namespace core::facade {
class Facades;
}

namespace ui::settings {
class MainWidgetSettings;
}

namespace ui::video::tool_bar {

class ExpandButton;
class ToolBar;

// The host the main window lays at the right edge of the live view: the tool strip slides out of its
// right edge when expanded, and back behind it for the small expand tab when folded. Whether it is out is kept in
// the settings given (not owned; they outlive the host), folded at first; without settings (null) it is kept for
// this host alone. Only the strip and the tab take the pointer: the rest of the host lets the live view through.
class ExpandableToolBar : public QWidget
{
    Q_OBJECT

public:
    ExpandableToolBar(core::facade::Facades* core, ui::settings::MainWidgetSettings* settings,
                      QWidget* parent = nullptr);
    ~ExpandableToolBar() override;

    // The parts, for the pointer and the pictures of tests.
    ToolBar* toolBar() const;
    ExpandButton* expandButton() const;
    bool isExpanded() const;
    // Whether a slide is under way.
    bool isSliding() const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::video::tool_bar
