#pragma once

#include "ui/controls/simple_colored_widget.h"
#include "ui/services.h"

namespace core::facade {
class Facades;
}

namespace ui {
struct Services;
}

namespace ui::main {

// The bar over the regular layout's live view: the video panel with the output buttons at its right end, on the
// theme's middle background. The video panel is handed the services' shortcut manager.
class TopToolBar : public ui::controls::SimpleColoredWidget
{
    Q_OBJECT

public:
    // The services go to the video panel.
    TopToolBar(core::facade::Facades* core, Services const& services, QWidget* parent = nullptr);
    ~TopToolBar() override;

    QWidget* videoPanel() const;

signals:
    // The video panel's snapshot button.
    void snapshotButtonClicked();

protected:
    bool event(QEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::main
