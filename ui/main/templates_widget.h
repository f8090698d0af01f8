#pragma once

#include <QWidget>

namespace core::facade {
class Facades;
}

namespace ui {
class Application;
}

namespace ui::tools::templates {
class TemplatesView;
}

namespace ui::main {

// The Templates page of the left panel: it holds the templates view, which lists the template presets and applies
// one to the scene in preview through the application's import manager.
class TemplatesWidget : public QWidget
{
    Q_OBJECT

public:
    TemplatesWidget(core::facade::Facades* core, ui::Application* application, QWidget* parent = nullptr);
    ~TemplatesWidget() override;

    ui::tools::templates::TemplatesView* view() const;

private:
    ui::tools::templates::TemplatesView* const m_view;
};

} // namespace ui::main
