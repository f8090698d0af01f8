#pragma once

#include "ui/controls/switcher.h"

namespace ui::profile {

// The switch between the day and the night theme: a sky track, pale by day and deep blue by night, with a sun on
// the thumb while it is off and a moon while it is on. Its colours are its own in both themes.
class DayNightSwitcher : public ui::controls::Switcher
{
    Q_OBJECT

public:
    explicit DayNightSwitcher(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ui::profile
