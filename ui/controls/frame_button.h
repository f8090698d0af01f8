#pragma once

#include "ui/controls/base_button.h"

#include <chrono>
#include <memory>

namespace ui::common {
class ColorTable;
class State;
} // namespace ui::common

namespace ui::controls {

// A button that draws only a rounded frame: a background and a one-point border whose colours glide with the
// button's state. Its colours are fixed ones but for the accent sets, which take the theme's accent; subclasses and
// users put the contents on it.
class FrameButton : public BaseButton
{
public:
    // Which corners the frame rounds.
    enum RoundingType : int
    {
        All = 0,
        Left = 1,
        Right = 2,
        Top = 3,
        Bottom = 4,
    };

    // The colour sets, the flat button's first three: a light frame, and two whose border and ground take the
    // theme's accent (light tints of it, under which the flat button's dark text reads).
    enum ColorSet : int
    {
        Default = 0,
        GreenHover = 1,
        Green = 2,
    };

    FrameButton();
    ~FrameButton() override;

    void setEnabledBorder(bool enabled);
    void setEnabledBackground(bool enabled);
    // The shown colour jumps to the table's colour for the present state.
    void setBorderColors(ui::common::ColorTable const& colors);
    void setBackgroundColors(ui::common::ColorTable const& colors);
    ui::common::ColorTable borderColors() const;
    ui::common::ColorTable backgroundColors() const;
    // The radius in pixels, as given.
    void setCornerRadius(double radius, RoundingType type);
    // Halved for changes into or out of pressed.
    void setTransitionDuration(std::chrono::milliseconds duration);
    // Border and background of the state id from a fixed set; other values change nothing.
    void applyColorSet(ColorSet set, int stateId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void onStateChanged(ui::common::State const& state) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
