#pragma once

#include <QWidget>

namespace ui::common {
class ColorTable;
}

namespace ui::controls {

class LineEdit;

// The unit shown after the number while the field is not being edited.
enum class NumberEditMode : int
{
    Plain = 0,
    Degrees = 1,
    Percent = 2,
};

// An integer entry field: the value within a range, shown with its unit while the field rests and as a bare
// number while it is edited; typed numbers are clamped into the range and the mouse wheel steps the value.
class NumberEdit : public QWidget
{
    Q_OBJECT

public:
    NumberEdit();
    ~NumberEdit() override;

    // The inner field, for callers that style it.
    LineEdit* lineEdit() const;

    // With setDefaultRange, degrees take the range 0 to 360 and percent 0 to 100; plain keeps the range.
    void setNumberMode(NumberEditMode mode, bool setDefaultRange);
    NumberEditMode numberMode() const;

    // Taken as it is, also outside the range, and without valueChanged(); the user's edits clamp it.
    void setValue(int value);
    int value() const;
    // The value and the text stay as they are until the next edit.
    void setRange(int minValue, int maxValue);
    int minValue() const;
    int maxValue() const;
    // The wheel then goes on to the parent (a scroll area, say) instead of changing the value.
    void setIgnoreWheelEvent(bool ignore);

    void setNumberColors(ui::common::ColorTable const& colors);
    void setError(bool error);

    // A prefix icon and a prefix text replace each other; the postfix text is the only postfix.
    void setPrefixIcon(QString const& path);
    void setPrefixText(QString const& text);
    void setPrefixTextColors(QColor const& color);
    void setPostfixText(QString const& text);
    void setPostfixTextColors(QColor const& color);

signals:
    void valueChanged();
    void focusGot();
    void focusLost();

private:
    class Impl;
    Impl* d;
};

} // namespace ui::controls
