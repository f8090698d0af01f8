#pragma once

#include <QWidget>

#include <memory>

namespace ui::controls {

// A horizontal slider between a reduce button on its left and an increase button on its right. A click moves the
// value by a step, or by a wide step while exactly the chosen modifier keys are held; a held button repeats.
class SliderWithButtons : public QWidget
{
    Q_OBJECT

public:
    explicit SliderWithButtons(QWidget* parent = nullptr);
    SliderWithButtons(QString const& reduceIcon, QString const& increaseIcon, QWidget* parent = nullptr);
    ~SliderWithButtons() override;

    void setValueRange(int minimum, int maximum);
    void setValue(int value);
    int value() const;

    void setStep(int step);
    void setWideStep(int step);
    // No modifier turns wide steps off.
    void setWideStepModifierKey(Qt::KeyboardModifiers modifiers);

    void setButtonTooltips(QString const& reduce, QString const& increase);

signals:
    void valueChanged(int value);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
