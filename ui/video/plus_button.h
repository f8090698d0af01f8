#pragma once

#include "ui/controls/base_button.h"

namespace ui::common {
class ColorTable;
}

namespace ui::video {

// The add button of an empty scene slot: a flat background coloured by the button's visual state, a plus in the
// middle and the rounded corners of a scene box over it.
class PlusButton : public ui::controls::BaseButton
{
    Q_OBJECT

public:
    // `flag` is kept for the callers' sake; the scene box always passes false.
    PlusButton(bool flag, QWidget* parent);
    ~PlusButton() override;

    QSize sizeHint() const override;
    // Where the plus is drawn: centred by integer halves, 16 points square when the theme has no plus.
    QRect iconRect() const;

    ui::common::ColorTable backgroundColors() const;
    void setBackgroundColors(ui::common::ColorTable const& colors);

protected:
    void onStateChanged(ui::common::State const& state) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::video
