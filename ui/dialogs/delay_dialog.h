#pragma once

#include "ui/common/dialog_widget.h"

class QKeyEvent;

namespace ui::controls {
class LineEdit;
}

namespace ui::dialogs {

// Asks for a whole number of seconds within a range: a number field between a minus and a plus button, "Cancel"
// and "Set". The caller reads currentDelay() after an accepted dialog.
class DelayDialog : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    class SpinBox;

    DelayDialog(int minimum, int maximum, int value, QString const& title);
    ~DelayDialog() override;

    int currentDelay() const;

protected:
    // Up and Down step the value by one, within the range.
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Impl;
    Impl* d;
};

// The field of digits with its unit inside a rounded accent frame; an empty field stands for the initial value.
class DelayDialog::SpinBox : public QWidget
{
    Q_OBJECT

public:
    SpinBox(int minimum, int maximum, int value, QWidget* parent);
    ~SpinBox() override;

    int value() const;
    // Clamped into the range.
    void setValue(int value);

    ui::controls::LineEdit* input() const;

public slots:
    void textChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    ui::controls::LineEdit* edit;
    int minimum;
    int maximum;
    int initial;
};

} // namespace ui::dialogs
