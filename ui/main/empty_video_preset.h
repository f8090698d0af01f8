#pragma once

#include "ui/controls/simple_colored_widget.h"

namespace core::video::box {
class IBox;
class ICollection;
} // namespace core::video::box

namespace ui::controls {
class FlatButton;
}

namespace ui::main {

// The scenes page's prompt while the scene being edited has no source: the scene's header, a "Quickstart Template"
// button that leads to the templates, and an "Add Source" button for the scene's create-source menu.
class EmptyVideoPreset : public ui::controls::SimpleColoredWidget
{
    Q_OBJECT

public:
    EmptyVideoPreset(core::video::box::IBox* box, core::video::box::ICollection* collection, QWidget* parent = nullptr);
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
