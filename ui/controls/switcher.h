#pragma once

#include "ui/controls/base_button.h"

#include <memory>

namespace ui::common {
class ColorTable;
class State;
namespace theme {
class Theme;
}
} // namespace ui::common

namespace ui::controls {

// The on/off switch: a pill-shaped track with a round thumb that slides right when the switch is on (state id
// 1) and left when it is off (state id 0). Each click flips it; track and thumb fade to the new state's colours.
class Switcher : public BaseButton
{
    Q_OBJECT

public:
    explicit Switcher(QWidget* parent = nullptr);
    ~Switcher() override;

    // The thumb's total width in pixels; a width up to the thumb's circle keeps it a circle.
    void setThumbWidth(double width);

    // The switch's colours in a theme: an off track in the disabled icon colour and an on track in the accent,
    // each stronger under the pointer and dimmed when disabled, and a thumb in the strongest icon colour. A switch
    // takes them until its caller sets tables of its own.
    static ui::common::ColorTable themeBackgroundColors(ui::common::theme::Theme const& theme);
    static ui::common::ColorTable themeThumbColors(ui::common::theme::Theme const& theme);

    ui::common::ColorTable backgroundColor() const;
    ui::common::ColorTable thumbColor() const;
    // Both colours jump to the table's colour for the present state.
    void setBackgroundColor(ui::common::ColorTable const& table);
    void setThumbColor(ui::common::ColorTable const& table);

    // Where the thumb is now: 0 at the left (off) to 1 at the right (on).
    double position() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void onStateChanged(ui::common::State const& state) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
