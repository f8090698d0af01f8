#pragma once

#include "ui/controls/simple_colored_widget.h"
#include "ui/services.h"

namespace core::facade {
class Facades;
}

namespace ui::controls {
class FlatButton;
}

namespace ui::main {

// The scenes page's prompt while the scene being edited has no source: the scene's header, a "Quickstart Template"
// button that leads to the templates, and an "Add Source" button for the scene's create-source menu. The scene is
// named by its collection ID and read through the facades the prompt is made with, which the header and the menu
// are handed too; without them (null) the header stays empty and "Add Source" opens nothing.
class EmptyVideoPreset : public ui::controls::SimpleColoredWidget
{
    Q_OBJECT

public:
    // The facades are not owned and outlive the prompt.
    // The services go to the create-source menu.
    EmptyVideoPreset(core::facade::Facades* core, int sceneId, Services const& services, QWidget* parent = nullptr);
    ~EmptyVideoPreset() override;

    QWidget* header() const;
    ui::controls::FlatButton* templateButton() const;
    ui::controls::FlatButton* addSourceButton() const;

signals:
    void templateRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::main
