#pragma once

#include "ui/controls/simple_colored_widget.h"

namespace ui::controls {
class FlatButton;
}

namespace ui::main {

// The scenes page's prompt while the scene being edited has no source: the scene's header, a "Quickstart Template"
// button that leads to the templates, and an "Add Source" button for the scene's create-source menu. The scene is
// named by its collection ID.
class EmptyVideoPreset : public ui::controls::SimpleColoredWidget
{
    Q_OBJECT

public:
    explicit EmptyVideoPreset(int sceneId, QWidget* parent = nullptr);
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
