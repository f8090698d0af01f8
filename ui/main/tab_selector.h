#pragma once

#include "ui/controls/simple_colored_widget.h"

namespace ui::main {

// The left panel's pages and the tabs that choose them.
enum class TabId : int
{
    Scenes = 0,
    Templates = 1,
    Settings = 2,
};

// The row of the three tab labels over the left panel of the regular layout, on the theme's middle background.
class TabSelector : public ui::controls::SimpleColoredWidget
{
    Q_OBJECT

public:
    explicit TabSelector(QWidget* parent = nullptr);
    ~TabSelector() override;

    void selectTab(TabId id);
    TabId selectedTabId() const;

signals:
    void selectedTabChanged();
    // A tab's label was clicked, the selected one's too (after the selection moved to it).
    void tabClicked(ui::main::TabId id);

private:
    class Impl;
    Impl* d;
};

} // namespace ui::main
