#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui {
class Application;
}

namespace ui::controls {
class FlatButton;
}

namespace ui::tools::templates {

class GroupListWidget;
class TemplatesFilterControl;

// The templates page: its title, the filter row, the groups of tiles scrolling under it and, while a template is
// selected, the "Apply Template" strip at the bottom. Its first show starts the engine's look for templates; what
// it shows comes from its presenter.
class TemplatesView : public QWidget
{
    Q_OBJECT

public:
    TemplatesView(core::facade::Facades* facades, ui::Application* application, QWidget* parent = nullptr);
    ~TemplatesView() override;

    TemplatesFilterControl* filterControl() const;
    GroupListWidget* groupList() const;
    QWidget* applyPanel() const;
    ui::controls::FlatButton* applyButton() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::templates
