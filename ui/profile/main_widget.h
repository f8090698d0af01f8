#pragma once

#include <QWidget>

namespace ui::profile {

// The profile page of the main window: the menu column on the left and the content stack beside it.
class MainWidget : public QWidget
{
    Q_OBJECT

public:
    // No parent: the main window takes the page into its stack.
    MainWidget();
    ~MainWidget() override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::profile
