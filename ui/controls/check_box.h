#pragma once

#include "ui/controls/base_button.h"

#include <memory>

namespace ui::common {
class ColorTable;
class State;
} // namespace ui::common

namespace ui::controls {

class Switcher;

// The on/off control: an indicator (a switch or a square check mark) followed by a text. A click anywhere on it,
// or Return, Enter or Space while it has the focus, flips it; users connect to clicked and read isChecked(),
// which already holds the new value. The text colour follows the theme and fades while the control is disabled.
class CheckBox : public BaseButton
{
    Q_OBJECT
    // For tools that read the interface from outside its code (the window tests' widget probe).
    Q_PROPERTY(bool checked READ isChecked)

public:
    // A fixed underlying type, so that any number a caller casts to it is a value (taken as a switch, below).
    enum Style : int
    {
        SwitcherStyle = 0,
        CheckMarkStyle = 1,
    };

    // topAligned puts indicator and text at the top, the indicator level with the first line of the text, for
    // texts that wrap. A style other than the two above is taken as a switch.
    explicit CheckBox(QWidget* parent = nullptr, bool topAligned = false, Style style = SwitcherStyle);
    // Around a switch of the caller's, whose colours stay the caller's.
    CheckBox(Switcher* switcher, QWidget* parent = nullptr);
    ~CheckBox() override;

    bool isChecked() const;
    // Shows the value without a click: nothing is emitted.
    void setChecked(bool checked);

    QString text() const;
    // The label shows only while the text is not empty.
    void setText(QString const& text);
    bool wordWrap() const;
    void setWordWrap(bool wordWrap);

    ui::common::ColorTable textColor() const;
    // Colours of the caller's: theme changes leave them alone from then on.
    void setTextColor(ui::common::ColorTable const& table);

protected:
    void onStateChanged(ui::common::State const& state) override;
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
