#pragma once

#include <QSize>
#include <QWidget>

#include <memory>

namespace ui::tools::audio {

// A segmented level meter: a row of small rounded steps, as many as fit the width, of which the value lights the
// first ones in proportion to the range. The steps are green, then amber past two thirds and red past eight ninths
// of the row; the unlit ones are drawn dimmed. Muted, the lit steps take the theme's icon colour and the rest its
// second colour. A range whose maximum does not lie above its minimum lights nothing.
class EnergyBar : public QWidget
{
    Q_OBJECT

public:
    explicit EnergyBar(QWidget* parent = nullptr);
    ~EnergyBar() override;

    // Stored without a repaint; the next value is kept to it.
    void setRange(int minimum, int maximum);
    int minimum() const;
    int maximum() const;
    // Kept to the range; a repaint only when it changes the steps lit.
    void setValue(int value);
    int value() const;
    void setMuted(bool muted);
    bool isMuted() const;
    // One step's size and the room between steps, in design points; the meter is one step high.
    void setStepSize(QSize const& size);
    QSize stepSize() const;
    void setStepSpacing(int spacing);
    int stepSpacing() const;

    // How many steps the width holds, and how many of them the value lights.
    int stepCount() const;
    int litSteps() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::audio
