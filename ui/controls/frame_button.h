#pragma once

#include "ui/controls/base_button.h"

#include <memory>

namespace ui::common {
class State;
}

namespace ui::controls {

// A button that draws only a rounded frame: a background and a one-point border whose colours glide with the
// button's state. Subclasses and users put the contents on it.
class FrameButton : public BaseButton
{
public:
    FrameButton();
    ~FrameButton() override;

    void setEnabledBorder(bool enabled);
    void setEnabledBackground(bool enabled);

protected:
    void paintEvent(QPaintEvent* event) override;
    void onStateChanged(ui::common::State const& state) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
