#pragma once

#include "ui/tools/virtual_background/chromakey/types.h"

#include <QWidget>

#include <memory>

namespace ui::controls {
class FlatButton;
}

namespace ui::tools::virtual_background::chromakey {

// The row that chooses how the key colour is found, "Auto" or "Color Picker", beside "Reset", which asks for the
// key of the present mode to be set up again. A click only asks: the buttons show the mode setSetup() gives, so a
// click on the chosen mode asks again and changes nothing by itself.
class SetupControl : public QWidget
{
    Q_OBJECT

public:
    explicit SetupControl(QWidget* parent = nullptr);
    ~SetupControl() override;

    // A value that is neither mode shows neither as chosen.
    void setSetup(SetupMode mode);
    SetupMode setup() const;

    ui::controls::FlatButton* autoButton() const;
    ui::controls::FlatButton* colorPickerButton() const;
    ui::controls::FlatButton* resetButton() const;

signals:
    // Spelled with the facade's name, under which the type is registered for queued connections.
    void setupPicked(core::facade::KeySetupMode mode);
    void resetClicked();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::virtual_background::chromakey
