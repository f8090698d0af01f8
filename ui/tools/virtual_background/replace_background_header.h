#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::controls {
class FlatButton;
class PlainText;
} // namespace ui::controls

namespace ui::tools::virtual_background {

class EnabledViewCheckbox;

// The header row of the background-replacement panel: the title "Replace Background", the switch that turns the
// selected layer's background replacement on and off (with its own presenter and error route), and the close
// button. Interface thread only; the facades are not owned and outlive it.
class ReplaceBackgroundHeader : public QWidget
{
    Q_OBJECT

public:
    ReplaceBackgroundHeader(core::facade::Facades* facades, QWidget* parent = nullptr);
    ~ReplaceBackgroundHeader() override;

    // Switches the selected layer's background replacement on or off, as the switch would.
    void setActive(bool active);

    ui::controls::PlainText* title() const;
    EnabledViewCheckbox* enabledSwitch() const;
    ui::controls::FlatButton* closeButton() const;

signals:
    void requestClose();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::virtual_background
