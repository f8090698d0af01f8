#pragma once

#include "ui/controls/tabs/tab_button.h"

namespace ui::controls::tabs {

// A tab button whose icon turns by -45 degrees while it is selected and back when it is deselected, so that a plus
// becomes a cross.
class RotateTabButton : public TabButton
{
public:
    RotateTabButton(QString const& iconPath, Qt::Edge const& tooltipEdge, QWidget* parent = nullptr);
    ~RotateTabButton() override;

    void selectStatusChanged(bool selected) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls::tabs
